/*
 * Backs the about pages: it opens the rows of the about page, lists device and version facts, and
 * lists the packages of a bill of materials. AboutState sends a row either to the router or to the
 * web browser. AdvancedInfoState holds the facts it was built with and combines them with the
 * localised texts each time rows are asked for. LicenseInfoModel gets its entries from a JSON file
 * when load() is called, so the source has to be set before that.
 */
#include "app/settings/states/about_state.h"

#include "api/app/app.h"
#include "api/async/uncaught_error_hook.h"
#include "api/errors/decode_error.h"
#include "app/core/core_service.h"
#include "app/settings/states/settings_event_log.h"
#include "app/widgets/onboarding_catalogue.h"
#include "app_localizations.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace mervanta {

// ---- AboutState ----------------------------------------------------------------

AboutState::AboutState(QObject* parent) : QObject(parent) {}

QString AboutState::versionLine(const QString& versionText, const QString& version)
{
    return versionText + version;
}

QString AboutState::versionLine() const
{
    return versionLine(onboardingCatalogue(this)->version(), CoreService::instance().appVersionBuild());
}

// The path must bring its own leading slash, as none is added. An empty path gives the bare site
// address, which open() uses in its failure message.
QString AboutState::webAddress(const QString& path)
{
    return QStringLiteral("https://") + QString::fromUtf8(MERVANTA_WEB_HOST) + path;
}

// Rows that lead to a page of the app are looked up in the table first. Of the rest only "terms"
// and "privacy" are known, and they open in the browser; another name does nothing.
void AboutState::open(const QString& row)
{
    struct Link {
        const char* row;
        const char* event;
        const char* route;
    };
    // A null event marks a row whose tap is not logged.
    static const Link links[] = {
        {"license", "license_info_tapped", "/settings/about/license"},
        {"feedback", "send_feedback_tapped", "/settings/about/feedback"},
        {"report", "send_report_tapped", "/settings/report"},
        {"advanced", "advanced_info_tapped", "/settings/about/advanced-info"},
        {"cryptoLevel", nullptr, "/crypto-level"},
        {"keyExchange", nullptr, "/key-exchange"},
    };
    for (const Link& link : links) {
        if (row != QLatin1String(link.row))
            continue;
        if (link.event)
            logSettingsEvent(QString::fromLatin1(link.event), LogCategory::navigation, QStringLiteral("about"));
        // The tap is logged before this check, so without a router it is still recorded although
        // no page opens.
        if (m_router)
            m_router->push(QString::fromLatin1(link.route));
        return;
    }
    const bool terms = row == QLatin1String("terms");
    if (!terms && row != QLatin1String("privacy"))
        return;
    logSettingsEvent(terms ? QStringLiteral("terms_conditions_tapped") : QStringLiteral("privacy_tapped"),
                     LogCategory::navigation, QStringLiteral("about"));
    const QUrl address(webAddress(terms ? QStringLiteral("/legal/terms/") : QStringLiteral("/legal/privacy/")));
    // openUrl() returning false is the only case that goes on to the message below, which names
    // the bare site address and not the document's own.
    if (QDesktopServices::openUrl(address))
        return;
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    const QString base = webAddress(QString());
    emit openFailed(terms ? texts->errorTermsAndConditions(base) : texts->errorPrivacyPolicy(base));
}

// ---- AdvancedInfoState -----------------------------------------------------------

namespace {

AdvancedInfoState::Facts platformAdvancedFacts()
{
    const CoreService& core = CoreService::instance();
    // Declared outside the try block so that the device facts can still be returned when the
    // versions cannot be read.
    Versions versions;
    try {
        versions = App::versions();
    } catch (...) {
        // Before the core library has started its versions are unknown.
        reportUncaught(std::current_exception());
    }
    return {core.deviceInformation().deviceName, core.deviceInformation().osDescription, core.appVersionBuild(),
            versions};
}

QVariantMap advancedInfoRow(const QString& title, const QString& value, const char* icon)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("value"), value},
            {QStringLiteral("icon"), QString::fromLatin1(icon)}};
}

} // namespace

// The platform's facts are gathered once, here; the rows do not query the core again.
AdvancedInfoState::AdvancedInfoState(QObject* parent) : AdvancedInfoState(platformAdvancedFacts(), parent) {}

AdvancedInfoState::AdvancedInfoState(Facts facts, QObject* parent) : QObject(parent), m_facts(std::move(facts)) {}

QString AdvancedInfoState::cryptoLibraryText(const QString& text)
{
    // remove() changes the string in place, so it works on a copy. It takes out each occurrence
    // and respects letter case.
    return QString(text).remove(QStringLiteral("OpenSSL"));
}

QVariantList AdvancedInfoState::deviceRows() const
{
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    return {advancedInfoRow(texts->device(), m_facts.device, "monitor"),
            advancedInfoRow(texts->osVersion(), m_facts.os, "laptop")};
}

QVariantList AdvancedInfoState::appRows() const
{
    const std::shared_ptr<const AppLocalizations> texts = onboardingCatalogue(this);
    QVariantList rows{
        advancedInfoRow(texts->appVersion(), m_facts.appVersion, "update"),
        advancedInfoRow(texts->messagingCore(), m_facts.versions.coreVersion, "code"),
        advancedInfoRow(texts->openSSLVersion(), cryptoLibraryText(m_facts.versions.cryptoLibraryVersion), "lock"),
        advancedInfoRow(texts->aboutEncryption(), texts->aboutEncryptionProtocolValueDetailed(), "shield"),
    };
    // This row appears only while the mode is on, so the list has four or five rows and none that
    // says the mode is off.
    if (m_facts.versions.fipsMode)
        rows.append(advancedInfoRow(texts->fipsMode(), texts->enabled(), "security"));
    return rows;
}

// ---- LicenseInfoModel -------------------------------------------------------------

LicenseInfoModel::LicenseInfoModel(QObject* parent) : QAbstractListModel(parent)
{
    m_source = assetsFolder() + QStringLiteral("/json/sbom.json");
}

QString LicenseInfoModel::assetsFolder()
{
    // A variable that is set but empty counts as not set, and the folder beside the program is
    // used.
    const QString set = qEnvironmentVariable("MERVANTA_ASSETS_DIR");
    return set.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/assets") : set;
}

// Gives either the complete list or an exception: one bad package refuses the whole document, so
// no caller sees part of a list.
QList<LicenseInfoModel::Entry> LicenseInfoModel::parse(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(QStringLiteral("The bill of materials is not JSON: %1").arg(error.errorString()));
    // object() returns an empty object when the document is, say, an array, so this lookup can
    // come before the isObject() test.
    const QJsonValue packages = document.object().value(QStringLiteral("packages"));
    if (!document.isObject() || !packages.isArray())
        throw DecodeError(QStringLiteral("The bill of materials has no \"packages\" list"));
    QList<Entry> entries;
    const QJsonArray list = packages.toArray();
    entries.reserve(list.size());
    for (const QJsonValue& element : list) {
        // An element that is no object, such as a number, turns into an empty object here, and its
        // missing name is then refused by the check below. An empty name passes and is shown as
        // "N/A" by data().
        const QJsonValue name = element.toObject().value(QStringLiteral("name"));
        const QJsonValue version = element.toObject().value(QStringLiteral("version"));
        if (!name.isString() || !version.isString())
            throw DecodeError(QStringLiteral("A package of the bill of materials lacks its name or version"));
        entries.append({name.toString(), version.toString()});
    }
    return entries;
}

int LicenseInfoModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LicenseInfoModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry& entry = m_entries.at(index.row());
    if (role == nameRole)
        return entry.name.isEmpty() ? QStringLiteral("N/A") : entry.name;
    if (role == versionRole)
        return QStringLiteral("Version: ") + entry.version;
    return {};
}

QHash<int, QByteArray> LicenseInfoModel::roleNames() const
{
    // QML delegates reach the values by these names, so renaming one breaks the delegates that use
    // it.
    return {{nameRole, "name"}, {versionRole, "version"}};
}

void LicenseInfoModel::setSource(const QString& source)
{
    if (m_source == source)
        return;
    // Only the path is recorded; the rows stay as they are until the next load().
    m_source = source;
    emit sourceChanged();
}

void LicenseInfoModel::load()
{
    try {
        QString path = m_source;
        // QFile does not understand "qrc:" addresses but does open paths that begin with a colon.
        // Dropping three characters keeps that colon: "qrc:/json/sbom.json" becomes
        // ":/json/sbom.json".
        if (path.startsWith(QLatin1String("qrc:")))
            path = path.mid(3);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw DecodeError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        // Parsing is finished before the reset begins, so a file that cannot be decoded leaves the
        // previous entries in place and no reset half done.
        QList<Entry> entries = parse(file.readAll());
        // Views must be told before and after the entries are exchanged, or they would go on using
        // rows that are gone.
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
        emit countChanged();
    } catch (...) {
        // Nothing is thrown to the caller: a failed load is only reported, and countChanged is not
        // emitted.
        reportUncaught(std::current_exception());
    }
}

} // namespace mervanta

#include "moc_about_state.cpp"
