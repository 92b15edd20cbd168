#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <utility>

namespace mervanta {

// How letter keys of a layout are composed before they reach the text.
class SecureKeyboardCompositions {
    Q_GADGET

public:
    enum class Composition {
        none,
        // Korean: jamo keys build Hangul syllables.
        hangul,
        // Vietnamese: letters typed after a word add tone marks and vowel
        // modifiers to it.
        telex,
    };
    Q_ENUM(Composition)
};

using SecureKeyboardComposition = SecureKeyboardCompositions::Composition;

// "SecureKeyboardComposition." followed by the value's name.
QString toString(SecureKeyboardComposition composition);

// ",", "?", "!", "'", the quotation mark, "-", ":", ";", "@", "#", "/", "&".
QStringList secureKeyboardDefaultPunctuation();

// The layout constructor's named parameters with their defaults. Rows are
// strings whose keys are separated by single spaces.
struct SecureKeyboardLayoutOptions {
    using Pairs = QList<std::pair<QString, QString>>;

    // Long-press alternatives of a key (see accentsFor).
    Pairs accents{};
    // Whether the view may shift the next letter automatically.
    bool autoShift = true;
    QString comma = QStringLiteral(",");
    SecureKeyboardComposition composition = SecureKeyboardComposition::none;
    QString digits = QStringLiteral("1 2 3 4 5 6 7 8 9 0");
    // Also what a double space inserts.
    QString fullStop = QStringLiteral(".");
    // Caption of the key that returns from the symbol pages to the letters.
    QString label = QStringLiteral("ABC");
    bool latin = true;
    // The digit row is shown above the letters.
    bool numberRow = true;
    // Keys offered by a long press on the full-stop key.
    QStringList punctuation = secureKeyboardDefaultPunctuation();
    bool rightToLeft = false;
    // The layout has a shift key.
    bool shift = true;
    // Shifted letter rows, for scripts without case.
    QStringList shiftRows{};
    // Upper-case forms that win over everything else.
    Pairs uppercase{};
};

// One keyboard language of the secure keyboard: its letter rows, digit row,
// long-press alternatives, the texts of its special keys and its rules for
// upper case, composition and direction. Immutable; the table of layouts is
// built once, at first use.
class SecureKeyboardLayout {
    Q_GADGET
    Q_PROPERTY(QList<QStringList> rows READ rows CONSTANT)
    Q_PROPERTY(QStringList digits READ digits CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(bool latin READ latin CONSTANT)
    Q_PROPERTY(bool numberRow READ numberRow CONSTANT)
    Q_PROPERTY(bool shift READ shift CONSTANT)
    Q_PROPERTY(bool autoShift READ autoShift CONSTANT)
    Q_PROPERTY(QString comma READ comma CONSTANT)
    Q_PROPERTY(QString fullStop READ fullStop CONSTANT)
    Q_PROPERTY(QStringList punctuation READ punctuation CONSTANT)
    Q_PROPERTY(SecureKeyboardCompositions::Composition composition READ composition CONSTANT)
    Q_PROPERTY(bool rightToLeft READ rightToLeft CONSTANT)

public:
    using Pairs = SecureKeyboardLayoutOptions::Pairs;
    using Options = SecureKeyboardLayoutOptions;

    SecureKeyboardLayout() : SecureKeyboardLayout(QStringList{}) {}
    explicit SecureKeyboardLayout(const QStringList& rows, Options options = {});

    // The layout of `code`, or the English layout when the table has none.
    static const SecureKeyboardLayout& of(const QString& code);
    // `code` when the table has a layout for it, else "en".
    static QString resolve(const QString& code);
    // The table's codes in table order.
    static const QStringList& languages();
    static const SecureKeyboardLayout& english();

    const QList<QStringList>& rows() const { return m_rows; }
    const QStringList& digits() const { return m_digits; }
    const QString& label() const { return m_label; }
    bool latin() const { return m_latin; }
    bool numberRow() const { return m_numberRow; }
    bool shift() const { return m_shift; }
    bool autoShift() const { return m_autoShift; }
    const QString& comma() const { return m_comma; }
    const QString& fullStop() const { return m_fullStop; }
    const QStringList& punctuation() const { return m_punctuation; }
    SecureKeyboardComposition composition() const { return m_composition; }
    bool rightToLeft() const { return m_rightToLeft; }

    // The key's upper-case form: the layout's own form, else the Unicode
    // upper case when it keeps the UTF-16 length, else the key unchanged.
    Q_INVOKABLE QString upper(const QString& key) const;
    // The key's long-press alternatives; empty when the key has none.
    Q_INVOKABLE QStringList accentsFor(const QString& key) const;
    bool hasAccents(const QString& key) const { return m_accents.contains(key); }

private:
    QList<QStringList> m_rows;
    QStringList m_digits;
    QHash<QString, QString> m_accents;
    QHash<QString, QString> m_upper;
    QString m_label;
    bool m_latin = true;
    bool m_numberRow = true;
    bool m_shift = true;
    bool m_autoShift = true;
    QString m_comma;
    QString m_fullStop;
    QStringList m_punctuation;
    SecureKeyboardComposition m_composition = SecureKeyboardComposition::none;
    bool m_rightToLeft = false;
};

} // namespace mervanta

Q_DECLARE_METATYPE(mervanta::SecureKeyboardLayout)
