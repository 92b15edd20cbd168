/*
 * Lets a test drive the keyboard panel without a real editor: the test presets the public fields,
 * the panel calls the overrides, and the test reads back `content`, `caret` and the log in `ops`.
 * Typing, deleting and replacing first add their line to `ops` and then change the text through
 * `edit`, which also places the caret and emits `changed`. Language queries pass through
 * `resolve`. Suggestions, corrections and swipe candidates are preset answers, not worked out from
 * the text.
 */
#pragma once

#include "app/input/states/secure_keyboard_panel_source.h"

#include <QMap>

namespace mervanta::test {

// A keyboard editing engine over a plain text with a caret, with three
// layouts (English, Russian without Latin letters, Arabic right to left and
// without a shift key); it records every operation.
class FakePanelSource : public SecureKeyboardPanelSource {
public:
    using SecureKeyboardPanelSource::SecureKeyboardPanelSource;

    QString content;
    // Index into `content` in QString units. It must stay within 0 and the text's size, so a test
    // that shortens `content` directly has to adjust it too.
    int caret = 0;
    SecureKeyboardFieldFacts fieldFacts;
    // While empty, the app's language applies; once set, it wins. It is kept as given and resolved
    // on reading.
    std::optional<QString> selected;
    QStringList allowed;
    QStringList ops;
    bool spellCheck = true;
    std::optional<SecureKeyboardSuggestionSet> typed;
    // Entries have the form "typed->chosen", such as "teh->the".
    QStringList corrections;
    QStringList candidates;
    int warmUps = 0;
    QString fullStop;

    static QString resolve(const QString& code)
    {
        // Whole codes are compared, so "de" stays "de" but "de_AT" falls back to "en".
        return QStringList{"en", "ru", "ar", "de"}.contains(code) ? code : QStringLiteral("en");
    }

    SecureKeyboardLayoutFacts layout(const QString& code) const override
    {
        SecureKeyboardLayoutFacts l;
        l.digits = QString("1 2 3 4 5 6 7 8 9 0").split(' ');
        l.punctuation = {",", "?", "!"};
        l.upper = [](const QString& s) {
            const QString up = s.toUpper();
            // Keeps a key at its length: "ß" would become "SS", so it stays "ß".
            return up.size() == s.size() ? up : s;
        };
        const QString resolved = resolve(code);
        if (resolved == "ru") {
            l.letterRows = {QString("й ц у к е н г ш щ з х").split(' '), QString("ф ы в а п р о л д ж э").split(' '),
                            QString("я ч с м и т ь б ю").split(' ')};
            l.label = QStringLiteral("АБВ");
            l.latin = false;
        } else if (resolved == "ar") {
            l.letterRows = {QString("ض ص ث ق ف غ ع ه خ ح ج").split(' '), QString("ش س ي ب ل ا ت ن م ك ط").split(' '),
                            QString("ذ ء ؤ ر ى ة و ز ظ د").split(' ')};
            l.label = QStringLiteral("أبت");
            l.latin = false;
            l.shift = false;
            l.autoShift = false;
            l.comma = QStringLiteral("،");
            l.rightToLeft = true;
        } else {
            l.letterRows = {QString("q w e r t y u i o p").split(' '), QString("a s d f g h j k l").split(' '),
                            QString("z x c v b n m").split(' ')};
            // German shares these Latin rows but does not count as English.
            l.english = resolved == "en";
            l.accentsFor = [](const QString& key) -> std::optional<QStringList> {
                if (key == "e")
                    return QStringList{"è", "é", "ê", "ë"};
                return std::nullopt;
            };
        }
        return l;
    }
    QString languageFor(const QString& appLanguage) const override
    {
        return resolve(selected ? *selected : appLanguage);
    }
    QStringList languagesFor(const QString& appLanguage) const override
    {
        // The current language comes first, and codes that resolve alike appear once: with "ru"
        // current and "en", "fr", "ru" allowed, the result is "ru", "en".
        QStringList codes{languageFor(appLanguage)};
        for (const QString& code : allowed) {
            if (!codes.contains(resolve(code)))
                codes.append(resolve(code));
        }
        return codes;
    }
    QStringList sortedLanguages(const QStringList& codes, const AppLocalizations& l10n) const override
    {
        // QMap iterates in key order, so the values come out sorted by name: "ru", "de", "ar"
        // become "ar", "de", "ru".
        QMap<QString, QString> byName;
        for (const QString& code : codes)
            byName.insert(languageName(code, l10n), code);
        return byName.values();
    }
    QString languageName(const QString& code, const AppLocalizations&) const override
    {
        static const QMap<QString, QString> names{{"en", "English"}, {"ru", "Russian"}, {"ar", "Arabic"}, {"de", "German"}};
        return names.value(code);
    }
    void selectLanguage(const QString& code, const QString& appLanguage) override
    {
        ops << "select " + code + " " + appLanguage;
        // Set before the signal, so a directly connected slot already reads the new language.
        selected = code;
        emit changed();
    }

    SecureKeyboardFieldFacts field() const override { return fieldFacts; }
    QVariant value() const override { return QVariantList{content, caret}; }
    QString text() const override { return content; }
    bool textAssistAllowed() const override
    {
        using Type = SecureKeyboardFieldFacts::Type;
        return fieldFacts.type == Type::text || fieldFacts.type == Type::multiline;
    }
    bool autoShift() const override
    {
        // Only the text before the caret counts: "Hi. " gives true, "Hi." and "Hi? " give false.
        const QString before = content.left(caret);
        return before.isEmpty() || before.endsWith(QStringLiteral(". "));
    }
    void useLayout(const QString& stop, int) override { fullStop = stop; }

    // Replaces the half-open range from `from` to `to`; equal ends insert, an empty `with`
    // deletes. The caret lands after the new text wherever it was before, and is set before
    // `changed` goes out.
    void edit(int from, int to, const QString& with)
    {
        content.replace(from, to - from, with);
        caret = from + int(with.size());
        emit changed();
    }
    void insert(const QString& t) override
    {
        ops << "insert " + t;
        edit(caret, caret, t);
    }
    void insertLetter(const QString& letter) override
    {
        ops << "letter " + letter;
        edit(caret, caret, letter);
    }
    void space() override
    {
        ops << "space";
        edit(caret, caret, QStringLiteral(" "));
    }
    void backspace() override
    {
        ops << "backspace";
        // At the start of the text the press is logged, but nothing changes and no signal is sent.
        if (caret > 0)
            edit(caret - 1, caret, QString());
    }
    void action() override { ops << "action"; }
    void hide() override { ops << "hide"; }
    void replaceWord(std::pair<int, int> range, const QString& word, bool spaceAfter) override
    {
        ops << "replace " + word;
        edit(range.first, range.second, spaceAfter ? word + " " : word);
    }
    std::pair<int, int> insertSwipedWord(const QString& word) override
    {
        ops << "swipe " + word;
        // The caret check comes first because `at(-1)` would be out of range.
        const QString lead = caret > 0 && !content.at(caret - 1).isSpace() ? QStringLiteral(" ") : QString();
        // Must be taken before `edit` moves the caret. The returned range leaves out both added
        // spaces: swiping "you" after "hi" gives "hi you ", range 3 to 6, caret 7.
        const int start = caret + int(lead.size());
        edit(caret, caret, lead + word + " ");
        return {start, start + int(word.size())};
    }
    void setSwipedWord(std::pair<int, int> range) override
    {
        ops << QString("swiped %1..%2").arg(range.first).arg(range.second);
    }
    // Overshooting stops at the ends: caret 2 moved by -5 becomes 0. Nothing is logged or emitted.
    void moveCaretVisually(int steps) override { caret = std::clamp(caret + steps, 0, int(content.size())); }
    void moveCaretLine(int) override {}

    bool suggestionsEnabled() const override { return spellCheck; }
    std::optional<SecureKeyboardSuggestionSet> findSuggestions() const override { return typed; }
    bool isCorrection(const QString& typedWord, const QString& chosen) const override
    {
        return corrections.contains(typedWord + "->" + chosen);
    }
    void recordReplacement(const QString& typedWord, const QString& chosen) override
    {
        ops << "record " + typedWord + " " + chosen;
    }
    QStringList decodeSwipe(const QList<QPointF>&, double, double, double) override { return candidates; }
    void warmUpSwipe() override { ++warmUps; }
};

} // namespace mervanta::test
