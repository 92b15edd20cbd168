#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mervanta {

// Cleans the sign-up user-name field while the user types: lower case,
// accented letters folded to plain ones (some to two letters), every
// character other than a-z, 0-9, "_", ".", "+" and "-" dropped, and the caret
// moved to the matching place.
class UsernameInputFormatter : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    struct Value {
        QString text;
        int caret = 0;
        friend bool operator==(const Value&, const Value&) = default;
    };

    explicit UsernameInputFormatter(QObject* parent = nullptr);

    // The value to show for the edited text and its caret (negative: none,
    // then the end of the text counts).
    static Value formatEditUpdate(const QString& text, int caret);
    // The same for QML: {"text", "caret"}.
    Q_INVOKABLE QVariantMap format(const QString& text, int caret) const;
};

} // namespace mervanta
