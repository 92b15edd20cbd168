/*
 * Exposes the texts to QML as read-only strings, one getter behind each property. The properties
 * are CONSTANT, so a binding reads its text once and gets no signal to read it again; a view that
 * must follow a change of language needs to be built anew. deleteTitle() depends on a number and
 * is therefore an invokable method, not a property.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The catalogue texts of the chat's file and selection views, in the
// language of the engine the views run in, as typed properties.
class ChatTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString back READ back CONSTANT)
    Q_PROPERTY(QString sendFiles READ sendFiles CONSTANT)
    Q_PROPERTY(QString send READ send CONSTANT)
    Q_PROPERTY(QString compressing READ compressing CONSTANT)
    Q_PROPERTY(QString processing READ processing CONSTANT)
    Q_PROPERTY(QString files READ files CONSTANT)
    Q_PROPERTY(QString contact READ contact CONSTANT)
    Q_PROPERTY(QString deleteText READ deleteText CONSTANT)
    Q_PROPERTY(QString forward READ forward CONSTANT)
    Q_PROPERTY(QString exportText READ exportText CONSTANT)
    Q_PROPERTY(QString share READ share CONSTANT)
    Q_PROPERTY(QString openExternal READ openExternal CONSTANT)
    Q_PROPERTY(QString printDocument READ printDocument CONSTANT)
    Q_PROPERTY(QString hd READ hd CONSTANT)
    Q_PROPERTY(QString copy READ copy CONSTANT)
    Q_PROPERTY(QString edit READ edit CONSTANT)
    Q_PROPERTY(QString reply READ reply CONSTANT)
    Q_PROPERTY(QString deleteForEveryone READ deleteForEveryone CONSTANT)
    Q_PROPERTY(QString deleteForEveryoneDescription READ deleteForEveryoneDescription CONSTANT)
    Q_PROPERTY(QString deleteForMe READ deleteForMe CONSTANT)
    Q_PROPERTY(QString deleteForMeDescription READ deleteForMeDescription CONSTANT)

public:
    explicit ChatTexts(QObject* parent = nullptr) : QObject(parent) {}

    // The getters return QString by value and are const, so reading a text does not alter the
    // object. The name of each must match the READ entry of its property, or the generated
    // meta-object code does not compile. `delete` and `export` are C++ keywords and cannot name a
    // method, hence deleteText() and exportText().
    QString back() const;
    QString sendFiles() const;
    QString send() const;
    QString compressing() const;
    QString processing() const;
    QString files() const;
    QString contact() const;
    QString deleteText() const;
    QString forward() const;
    QString exportText() const;
    QString share() const;
    QString openExternal() const;
    QString printDocument() const;
    QString hd() const;
    QString copy() const;
    QString edit() const;
    QString reply() const;
    QString deleteForEveryone() const;
    QString deleteForEveryoneDescription() const;
    QString deleteForMe() const;
    QString deleteForMeDescription() const;
    // "Delete message" for one, "Delete <count> messages" for more.
    Q_INVOKABLE QString deleteTitle(int count) const;
};

} // namespace mervanta
