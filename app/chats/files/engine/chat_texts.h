/*
 * Offers the catalogue texts to QML as read-only string properties, each read through a const
 * getter of the same name whose body a macro in chat_texts.cpp generates. The object has no fields
 * of its own, so creating several of them is harmless to their results. The properties are
 * CONSTANT, which means a binding gets no signal that would make it read a text again. The delete
 * title is an invokable method instead, since it depends on an argument.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The catalogue texts of the chat's file, selection, camera and player views, in the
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
    // The camera page.
    Q_PROPERTY(QString loadingCamera READ loadingCamera CONSTANT)
    Q_PROPERTY(QString cameraFlash READ cameraFlash CONSTANT)
    Q_PROPERTY(QString exposureMode READ exposureMode CONSTANT)
    Q_PROPERTY(QString focusMode READ focusMode CONSTANT)
    Q_PROPERTY(QString audio READ audio CONSTANT)
    Q_PROPERTY(QString captureOrientation READ captureOrientation CONSTANT)
    Q_PROPERTY(QString flashOff READ flashOff CONSTANT)
    Q_PROPERTY(QString autoMode READ autoMode CONSTANT)
    Q_PROPERTY(QString always READ always CONSTANT)
    Q_PROPERTY(QString flashTorch READ flashTorch CONSTANT)
    Q_PROPERTY(QString locked READ locked CONSTANT)
    Q_PROPERTY(QString reset READ reset CONSTANT)
    Q_PROPERTY(QString exposureOffset READ exposureOffset CONSTANT)
    Q_PROPERTY(QString switchCamera READ switchCamera CONSTANT)
    Q_PROPERTY(QString play READ play CONSTANT)
    Q_PROPERTY(QString pause READ pause CONSTANT)
    Q_PROPERTY(QString playbackPosition READ playbackPosition CONSTANT)
    Q_PROPERTY(QString volume READ volume CONSTANT)

public:
    // No text is read here: QML gives an object its context only after the constructor has run,
    // and the getters hand this object to the catalogue lookup.
    explicit ChatTexts(QObject* parent = nullptr) : QObject(parent) {}

    // A getter's name has to match in three places: here, in the READ part of its property and in
    // its macro line in the source file. A declaration without a macro line compiles, but fails to
    // link because moc's property code calls it.
    QString back() const;
    QString sendFiles() const;
    QString send() const;
    QString compressing() const;
    QString processing() const;
    QString files() const;
    QString contact() const;
    // The suffix is needed because delete alone is a C++ keyword; exportText and autoMode avoid
    // export and auto in the same way.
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
    QString loadingCamera() const;
    QString cameraFlash() const;
    QString exposureMode() const;
    QString focusMode() const;
    QString audio() const;
    QString captureOrientation() const;
    QString flashOff() const;
    QString autoMode() const;
    QString always() const;
    QString flashTorch() const;
    QString locked() const;
    QString reset() const;
    QString exposureOffset() const;
    QString switchCamera() const;
    QString play() const;
    QString pause() const;
    QString playbackPosition() const;
    QString volume() const;
    // "Delete message" for one, "Delete <count> messages" for more.
    Q_INVOKABLE QString deleteTitle(int count) const;
};

} // namespace mervanta
