#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// The look of the contact avatars (ContactAvatar, ContactAvatarRaw) that
// is more than layout: the initials of a name, the shape, the border and
// the shield dot. QML's singleton "ContactAvatarStyle".
class ContactAvatarStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr const char* groupColour = "#599BD0";

    // "?" for a name without words; else the first character of the first
    // word and of the second, upper-cased. Words are the runs between white
    // space once the surrounding space and every "(" and ")" are removed:
    // "(Work) Bob" gives "WB", "Bob (" gives "B".
    Q_INVOKABLE static QString initials(const QString& name);
    // A circle for a person, a rounded square (0.65 × r) for a group.
    Q_INVOKABLE static double cornerRadius(double radius, bool isGroup);
    Q_INVOKABLE static double borderWidth(double radius) { return 0.085 * radius; }
    // Grey (on-surface at alpha 128) when messaging is not allowed, else
    // blue for a group, else the primary colour.
    Q_INVOKABLE static QColor borderColour(bool messagingAllowed, bool isGroup, const QColor& onSurface,
                                           const QColor& primary);
    // The shield dot needs all three: asked for, a fingerprint, a person.
    Q_INVOKABLE static bool showsShield(bool displayShield, bool hasFingerprint, bool isGroup)
    {
        return displayShield && hasFingerprint && !isGroup;
    }
};

} // namespace mervanta
