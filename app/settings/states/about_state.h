#pragma once

#include "api/app/versions.h"
#include "app/routing/app_router.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace mervanta {

// The about page: the version line and the rows that lead on, each logging
// its tap ("navigation", screen "about"); the two legal rows open the
// maker's web site in the browser.
class AboutState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mervanta::AppRouter* router MEMBER m_router NOTIFY routerChanged)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)

public:
    explicit AboutState(QObject* parent = nullptr);

    // "v" directly followed by the version ("v1.2.3").
    static QString versionLine(const QString& versionText, const QString& version);
    QString versionLine() const;
    // https://<web host><path>
    static QString webAddress(const QString& path);

    // A row: "terms", "privacy", "license", "feedback", "report", "advanced",
    // "cryptoLevel", "keyExchange".
    Q_INVOKABLE void open(const QString& row);

signals:
    void routerChanged();
    // The browser could not take the address: the snack bar's text.
    void openFailed(const QString& text);

private:
    QPointer<AppRouter> m_router;
};

// The advanced information page: device and version facts, read once.
// Each row is a map of "title", "value" and "icon".
class AdvancedInfoState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList deviceRows READ deviceRows CONSTANT)
    Q_PROPERTY(QVariantList appRows READ appRows CONSTANT)

public:
    struct Facts {
        QString device;
        QString os;
        QString appVersion;
        Versions versions;
    };

    explicit AdvancedInfoState(QObject* parent = nullptr);
    AdvancedInfoState(Facts facts, QObject* parent = nullptr);

    // The crypto library's text with every "OpenSSL" removed, nothing else
    // trimmed: "OpenSSL 3.0.11 19 Sep 2023" is " 3.0.11 19 Sep 2023".
    static QString cryptoLibraryText(const QString& text);

    QVariantList deviceRows() const;
    QVariantList appRows() const;

private:
    Facts m_facts;
};

// The licence list: one row per package of the bill of materials, in file
// order. Empty until loaded (the page shows its progress indicator).
class LicenseInfoModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)

public:
    struct Entry {
        QString name;
        QString version;
    };
    enum Role { nameRole = Qt::UserRole + 1, versionRole };

    explicit LicenseInfoModel(QObject* parent = nullptr);

    // The packages of a bill of materials ({"packages": [{"name", "version"}]}).
    // Throws a FormatError for anything else, or an element without text
    // "name" and "version".
    static QList<Entry> parse(const QByteArray& json);
    // The folder of the program's assets: MERVANTA_ASSETS_DIR when set, else
    // "assets" beside the program.
    static QString assetsFolder();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString source() const { return m_source; }
    // The file to read (a path; "qrc:" for a resource), by default
    // json/sbom.json in the assets folder.
    void setSource(const QString& source);
    // Reads the file; a failure leaves the list as it was and goes to the
    // global error hooks.
    Q_INVOKABLE void load();

signals:
    void countChanged();
    void sourceChanged();

private:
    QString m_source = QStringLiteral(":/assets/json/sbom.json");
    QList<Entry> m_entries;
};

} // namespace mervanta
