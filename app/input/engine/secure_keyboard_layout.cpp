/*
 * Holds the letter rows, long-press alternatives and shift mappings of each keyboard language and
 * answers lookups by language code. The first lookup builds one constant table; every later one
 * reads that table, and an unknown code falls back to English. Each layout is written as rows of
 * keys separated by spaces, and the constructor turns these into key lists and two hashes, one for
 * alternatives and one for shifted keys. upper() and accentsFor() then work from the text of a
 * key, not from its position. Since spaces are separators throughout, a stray one in a row or in a
 * list of alternatives changes the result.
 */
#include "app/input/engine/secure_keyboard_layout.h"

#include <QMetaEnum>

#include <algorithm>

#include <map>

namespace mervanta {

namespace {

using Pairs = SecureKeyboardLayoutOptions::Pairs;
using Composition = SecureKeyboardComposition;

// The zero comes last, and native digit strings must use the same order, because the two are
// matched by position.
const QString kAsciiDigits = QStringLiteral("1 2 3 4 5 6 7 8 9 0");

// Cuts at every single space; keys are never trimmed.
QList<QStringList> split(const QStringList& rows)
{
    // Empty parts are kept, so two spaces in a row produce an empty key and shift the position of
    // the keys after it. pair() would then match those keys with the wrong partners.
    QList<QStringList> keys;
    keys.reserve(rows.size());
    for (const QString& row : rows)
        keys.append(row.split(QLatin1Char(' ')));
    return keys;
}

// key -> other key wherever two row lists differ at the same place; later
// duplicates of a key replace earlier ones.
void pair(const QStringList& rows, const QStringList& others, QHash<QString, QString>& into)
{
    const QList<QStringList> a = split(rows);
    const QList<QStringList> b = split(others);
    // Only the shorter extent of both lists is walked, so the second list may have fewer rows or
    // keys. Korean passes a single shift row, and its other two rows get no entries. Equal keys
    // are skipped too, which leaves them to the fallback of the later lookup.
    for (qsizetype r = 0; r < std::min(a.size(), b.size()); ++r) {
        for (qsizetype k = 0; k < std::min(a[r].size(), b[r].size()); ++k) {
            if (a[r][k] != b[r][k])
                into.insert(a[r][k], b[r][k]);
        }
    }
}

// The accents of the English layout; several layouts start from it and
// replace single entries.
Pairs baseAccents()
{
    // The strings hold no spaces, so accentsFor() cuts them into single UTF-16 units. Each
    // alternative must therefore be one precomposed character; a letter followed by a combining
    // mark would come apart into two alternatives. The order of the characters is the order in
    // which they are returned.
    return {
        {QStringLiteral("a"), QStringLiteral("àáâäæãåā")},
        {QStringLiteral("c"), QStringLiteral("çćč")},
        {QStringLiteral("e"), QStringLiteral("èéêëēėę")},
        {QStringLiteral("i"), QStringLiteral("ìįīíïî")},
        {QStringLiteral("l"), QStringLiteral("ł")},
        {QStringLiteral("n"), QStringLiteral("ñń")},
        {QStringLiteral("o"), QStringLiteral("ôöòóœøōõ")},
        {QStringLiteral("s"), QStringLiteral("ßśš")},
        {QStringLiteral("u"), QStringLiteral("ûüùúū")},
        {QStringLiteral("y"), QStringLiteral("ÿ")},
        {QStringLiteral("z"), QStringLiteral("žźż")},
    };
}

// The base table with some entries replaced (in place) or added (at the end).
Pairs baseWith(const Pairs& changes)
{
    // A change replaces the whole string of its key and is not merged with it. Spanish passes "ń"
    // for n, which drops the base entry "ñń"; Czech passes d, which the base lacks, so that entry
    // is appended. Keys that are not mentioned keep their base alternatives.
    Pairs accents = baseAccents();
    for (const auto& change : changes) {
        auto it = std::find_if(accents.begin(), accents.end(), [&](const auto& e) { return e.first == change.first; });
        if (it != accents.end())
            it->second = change.second;
        else
            accents.append(change);
    }
    return accents;
}

QStringList qwerty()
{
    return {QStringLiteral("q w e r t y u i o p"), QStringLiteral("a s d f g h j k l"), QStringLiteral("z x c v b n m")};
}

QStringList arabicPunctuation()
{
    // Carries the same twelve marks as the default punctuation, in a different order and with the
    // Arabic question mark, comma and semicolon in place of the Latin ones.
    return {QStringLiteral("؟"), QStringLiteral("!"), QStringLiteral("،"), QStringLiteral("؛"),
            QStringLiteral(":"), QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("-"),
            QStringLiteral("@"), QStringLiteral("#"), QStringLiteral("/"), QStringLiteral("&")};
}

// For layouts whose full stop is a native sign: the ASCII dot would otherwise be missing from
// their punctuation, as neither list contains it. The list is taken by value, so the caller's copy
// stays as it was.
QStringList withFullStopFirst(QStringList punctuation)
{
    punctuation.prepend(QStringLiteral("."));
    return punctuation;
}

// Shared by Persian and Urdu. These are other code points than the digits of the Arabic layout,
// even where the shapes look alike.
const QString kPersianDigits = QStringLiteral("۱ ۲ ۳ ۴ ۵ ۶ ۷ ۸ ۹ ۰");

// The list keeps the languages in the order they were added, which the map, sorted by code, cannot
// do. The map is node-based, so references to its layouts stay valid while the table exists, and
// the lookups rely on this when they return references.
struct Table {
    QStringList codes;
    std::map<QString, SecureKeyboardLayout> layouts;

    // A code may be added only once: emplace() would keep the first layout and ignore the second,
    // while the list would show the code twice.
    void add(const QString& code, SecureKeyboardLayout layout)
    {
        codes.append(code);
        layouts.emplace(code, std::move(layout));
    }
};

// The order of the add() calls is the order that languages() reports, and "en" has to be among
// them because it is the fallback. The options use designated initialisers, so their fields must
// be given in the order in which the options type declares them, though any of them may be left
// out.
Table buildTable()
{
    Table t;
    // Reads up to the terminating null. The scripts with combining marks are written as escapes
    // through this helper, since a raw mark would be drawn on top of the neighbouring space or
    // quote and be hard to tell apart.
    auto s = [](const char16_t* text) { return QString::fromUtf16(text); };

    t.add(QStringLiteral("en"), SecureKeyboardLayout(qwerty(), {.accents = baseAccents()}));
    // ñ has a key of its own here, so n offers only ń.
    t.add(QStringLiteral("es"),
          SecureKeyboardLayout({QStringLiteral("q w e r t y u i o p"), QStringLiteral("a s d f g h j k l ñ"),
                                QStringLiteral("z x c v b n m")},
                               {.accents = baseWith({{QStringLiteral("a"), QStringLiteral("áàäâãåāæ")},
                                                     {QStringLiteral("e"), QStringLiteral("éèëêēėę")},
                                                     {QStringLiteral("i"), QStringLiteral("íìïîīį")},
                                                     {QStringLiteral("o"), QStringLiteral("óòöôõøōœ")},
                                                     {QStringLiteral("u"), QStringLiteral("úüùûū")},
                                                     {QStringLiteral("n"), QStringLiteral("ń")}})}));
    // The alternatives start with the accents French uses itself, such as à, é and ô. There is no
    // entry for c, so ç comes from the base table.
    t.add(QStringLiteral("fr"),
          SecureKeyboardLayout({QStringLiteral("a z e r t y u i o p"), QStringLiteral("q s d f g h j k l m"),
                                QStringLiteral("w x c v b n")},
                               {.accents = baseWith({{QStringLiteral("a"), QStringLiteral("àâæáäãåā")},
                                                     {QStringLiteral("e"), QStringLiteral("éèêëēėę")},
                                                     {QStringLiteral("i"), QStringLiteral("îïìíīį")},
                                                     {QStringLiteral("o"), QStringLiteral("ôœöòóõøō")},
                                                     {QStringLiteral("u"), QStringLiteral("ùûüúū")}})}));
    // ä, ö and ü are keys of their own and are therefore missing from the alternatives of a, o and
    // u. ß has no key and stays reachable through the base entry of s.
    t.add(QStringLiteral("de"),
          SecureKeyboardLayout({QStringLiteral("q w e r t z u i o p ü"), QStringLiteral("a s d f g h j k l ö ä"),
                                QStringLiteral("y x c v b n m")},
                               {.accents = baseWith({{QStringLiteral("a"), QStringLiteral("àáâæãåā")},
                                                     {QStringLiteral("e"), QStringLiteral("éèêëēėę")},
                                                     {QStringLiteral("o"), QStringLiteral("óòôœøōõ")},
                                                     {QStringLiteral("u"), QStringLiteral("úùûū")}})}));
    t.add(QStringLiteral("it"),
          SecureKeyboardLayout(qwerty(), {.accents = baseWith({{QStringLiteral("a"), QStringLiteral("àáâäæãåā")},
                                                               {QStringLiteral("e"), QStringLiteral("èéêëēėę")},
                                                               {QStringLiteral("i"), QStringLiteral("ìíîïīį")},
                                                               {QStringLiteral("o"), QStringLiteral("òóôöœøōõ")},
                                                               {QStringLiteral("u"), QStringLiteral("ùúûüū")}})}));
    t.add(QStringLiteral("pt"),
          SecureKeyboardLayout(qwerty(), {.accents = baseWith({{QStringLiteral("a"), QStringLiteral("ãáàâäåæā")},
                                                               {QStringLiteral("e"), QStringLiteral("éêèëēėę")},
                                                               {QStringLiteral("i"), QStringLiteral("íìîïīį")},
                                                               {QStringLiteral("o"), QStringLiteral("õóôòöøœō")},
                                                               {QStringLiteral("u"), QStringLiteral("úüùûū")}})}));
    t.add(QStringLiteral("nl"),
          SecureKeyboardLayout(qwerty(), {.accents = baseWith({{QStringLiteral("a"), QStringLiteral("áäàâãåæā")},
                                                               {QStringLiteral("e"), QStringLiteral("éëèêēėę")},
                                                               {QStringLiteral("i"), QStringLiteral("ïíìîīį")},
                                                               {QStringLiteral("o"), QStringLiteral("óöòôõøœō")},
                                                               {QStringLiteral("u"), QStringLiteral("üúùûū")}})}));
    // Shared by Danish and Norwegian, whose rows differ only in the order of æ and ø. Both of
    // these and å are keys, so a and o do not offer them again.
    const Pairs danish = baseWith({{QStringLiteral("a"), QStringLiteral("áàâäãā")},
                                   {QStringLiteral("e"), QStringLiteral("éèêëēėę")},
                                   {QStringLiteral("o"), QStringLiteral("óòôöõōœ")}});
    t.add(QStringLiteral("da"),
          SecureKeyboardLayout({QStringLiteral("q w e r t y u i o p å"), QStringLiteral("a s d f g h j k l æ ø"),
                                QStringLiteral("z x c v b n m")},
                               {.accents = danish}));
    t.add(QStringLiteral("no"),
          SecureKeyboardLayout({QStringLiteral("q w e r t y u i o p å"), QStringLiteral("a s d f g h j k l ø æ"),
                                QStringLiteral("z x c v b n m")},
                               {.accents = danish}));
    // Swedish and Finnish share these rows. With å, ä and ö as keys, the table below leaves them
    // out of the entries for a and o.
    const QStringList swedishRows{QStringLiteral("q w e r t y u i o p å"), QStringLiteral("a s d f g h j k l ö ä"),
                                  QStringLiteral("z x c v b n m")};
    const Pairs swedish = baseWith({{QStringLiteral("a"), QStringLiteral("àáâæãā")},
                                    {QStringLiteral("e"), QStringLiteral("éèêëēėę")},
                                    {QStringLiteral("o"), QStringLiteral("óòôøœōõ")},
                                    {QStringLiteral("u"), QStringLiteral("üúùûū")}});
    t.add(QStringLiteral("sv"), SecureKeyboardLayout(swedishRows, {.accents = swedish}));
    // A copy, so the loop below leaves the Swedish table unchanged. For s it moves š to the front,
    // where the base table starts with ß.
    Pairs finnish = swedish;
    for (auto& entry : finnish) {
        if (entry.first == QStringLiteral("s"))
            entry.second = QStringLiteral("šßś");
        else if (entry.first == QStringLiteral("z"))
            entry.second = QStringLiteral("žźż");
    }
    t.add(QStringLiteral("fi"), SecureKeyboardLayout(swedishRows, {.accents = finnish}));
    // The Polish letters come first in each entry, such as ą, ę and ż. ł needs no change, because
    // the base table already offers it for l.
    t.add(QStringLiteral("pl"),
          SecureKeyboardLayout(qwerty(), {.accents = baseWith({{QStringLiteral("a"), QStringLiteral("ąáàâäãåæā")},
                                                               {QStringLiteral("c"), QStringLiteral("ćçč")},
                                                               {QStringLiteral("e"), QStringLiteral("ęéèêëēė")},
                                                               {QStringLiteral("n"), QStringLiteral("ńñ")},
                                                               {QStringLiteral("o"), QStringLiteral("óòôöõøœō")},
                                                               {QStringLiteral("s"), QStringLiteral("śšß")},
                                                               {QStringLiteral("z"), QStringLiteral("żźž")}})}));
    // Shared by Czech and Hungarian, with z in the top row and y in the bottom one. Neither
    // language has accented keys of its own here, so the whole accented alphabet hangs on the
    // long-press entries.
    const QStringList czechRows{QStringLiteral("q w e r t z u i o p"), QStringLiteral("a s d f g h j k l"),
                                QStringLiteral("y x c v b n m")};
    // d, r and t are not in the base table, so baseWith() appends their entries. Without them ď, ř
    // and ť could not be reached, as no row contains these letters.
    t.add(QStringLiteral("cs"),
          SecureKeyboardLayout(czechRows, {.accents = baseWith({{QStringLiteral("a"), QStringLiteral("áàâäãåæā")},
                                                                {QStringLiteral("c"), QStringLiteral("čçć")},
                                                                {QStringLiteral("d"), QStringLiteral("ď")},
                                                                {QStringLiteral("e"), QStringLiteral("éěèêëēėę")},
                                                                {QStringLiteral("i"), QStringLiteral("íìîïīį")},
                                                                {QStringLiteral("n"), QStringLiteral("ňñń")},
                                                                {QStringLiteral("o"), QStringLiteral("óòôöõøœō")},
                                                                {QStringLiteral("r"), QStringLiteral("ř")},
                                                                {QStringLiteral("s"), QStringLiteral("šśß")},
                                                                {QStringLiteral("t"), QStringLiteral("ť")},
                                                                {QStringLiteral("u"), QStringLiteral("úůùûüū")},
                                                                {QStringLiteral("y"), QStringLiteral("ýÿ")},
                                                                {QStringLiteral("z"), QStringLiteral("žźż")}})}));
    t.add(QStringLiteral("hu"),
          SecureKeyboardLayout(czechRows, {.accents = baseWith({{QStringLiteral("a"), QStringLiteral("áàâäãåæā")},
                                                                {QStringLiteral("e"), QStringLiteral("éèêëēėę")},
                                                                {QStringLiteral("i"), QStringLiteral("íìîïīį")},
                                                                {QStringLiteral("o"), QStringLiteral("óöőòôõøœō")},
                                                                {QStringLiteral("u"), QStringLiteral("úüűùûū")}})}));
    // s and t each offer the form with a comma below before the one with a cedilla. They look
    // similar but are separate code points, so both are listed.
    t.add(QStringLiteral("ro"),
          SecureKeyboardLayout(qwerty(), {.accents = baseWith({{QStringLiteral("a"), QStringLiteral("ăâáàäãåæā")},
                                                               {QStringLiteral("i"), QStringLiteral("îíìïīį")},
                                                               {QStringLiteral("s"), QStringLiteral("șşśšß")},
                                                               {QStringLiteral("t"), QStringLiteral("țţ")}})}));
    // The accents are written out in full instead of going through baseWith(), so letters such as
    // l, n and z have no alternatives. The uppercase entry is needed because toUpper() ignores the
    // locale and would turn i into I; ı needs none, since its standard capital is already I.
    t.add(QStringLiteral("tr"),
          SecureKeyboardLayout({QStringLiteral("q w e r t y u ı o p ğ ü"), QStringLiteral("a s d f g h j k l ş i"),
                                QStringLiteral("z x c v b n m ö ç")},
                               {.accents = {{QStringLiteral("a"), QStringLiteral("âäàáæãåā")},
                                            {QStringLiteral("c"), QStringLiteral("ćč")},
                                            {QStringLiteral("e"), QStringLiteral("éèêëē")},
                                            {QStringLiteral("i"), QStringLiteral("îïíìī")},
                                            {QStringLiteral("o"), QStringLiteral("ôòóœøōõ")},
                                            {QStringLiteral("s"), QStringLiteral("śšß")},
                                            {QStringLiteral("u"), QStringLiteral("ûùúū")}},
                                .uppercase = {{QStringLiteral("i"), QStringLiteral("İ")}}}));
    t.add(QStringLiteral("id"), SecureKeyboardLayout(qwerty(), {.accents = baseAccents()}));
    t.add(QStringLiteral("ms"), SecureKeyboardLayout(qwerty(), {.accents = baseAccents()}));
    // Cyrillic capitals come from toUpper(), so there are no shift rows. ё and ъ have no key and
    // are reached only through е and ь.
    t.add(QStringLiteral("ru"),
          SecureKeyboardLayout({QStringLiteral("й ц у к е н г ш щ з х"), QStringLiteral("ф ы в а п р о л д ж э"),
                                QStringLiteral("я ч с м и т ь б ю")},
                               {.accents = {{QStringLiteral("е"), QStringLiteral("ё")}, {QStringLiteral("ь"), QStringLiteral("ъ")}},
                                .label = QStringLiteral("АБВ"),
                                .latin = false}));
    // Of the Ukrainian letters only ґ lacks a key, and it sits behind г.
    t.add(QStringLiteral("uk"),
          SecureKeyboardLayout({QStringLiteral("й ц у к е н г ш щ з х ї"), QStringLiteral("ф і в а п р о л д ж є"),
                                QStringLiteral("я ч с м и т ь б ю")},
                               {.accents = {{QStringLiteral("г"), QStringLiteral("ґ")}},
                                .label = QStringLiteral("АБВ"),
                                .latin = false}));
    // ς and σ are separate keys, but both have Σ as their standard capital. The accented vowels
    // have no keys and hang on the plain ones; ΐ and ΰ include both marks in one precomposed
    // character, which keeps the entries free of spaces.
    t.add(QStringLiteral("el"),
          SecureKeyboardLayout({QStringLiteral("; ς ε ρ τ υ θ ι ο π"), QStringLiteral("α σ δ φ γ η ξ κ λ"),
                                QStringLiteral("ζ χ ψ ω β ν μ")},
                               {.accents = {{QStringLiteral("α"), QStringLiteral("ά")},
                                            {QStringLiteral("ε"), QStringLiteral("έ")},
                                            {QStringLiteral("η"), QStringLiteral("ή")},
                                            {QStringLiteral("ι"), QStringLiteral("ίϊΐ")},
                                            {QStringLiteral("ο"), QStringLiteral("ό")},
                                            {QStringLiteral("υ"), QStringLiteral("ύϋΰ")},
                                            {QStringLiteral("ω"), QStringLiteral("ώ")}},
                                .label = QStringLiteral("ΑΒΓ"),
                                .latin = false}));
    // The alternatives cover only the letters with a changed shape, such as ă, ơ and đ. None of
    // them carries a tone mark, and the layout selects telex composition.
    t.add(QStringLiteral("vi"),
          SecureKeyboardLayout(qwerty(), {.accents = {{QStringLiteral("a"), QStringLiteral("ăâ")},
                                                      {QStringLiteral("d"), QStringLiteral("đ")},
                                                      {QStringLiteral("e"), QStringLiteral("ê")},
                                                      {QStringLiteral("o"), QStringLiteral("ôơ")},
                                                      {QStringLiteral("u"), QStringLiteral("ư")}},
                                          .composition = Composition::telex}));
    // The keys are the jamo that SecureKeyboardHangul::combine() accepts. Compound vowels such as
    // ㅘ need no key, as it builds them from ㅗ and ㅏ, but it never joins two equal consonants, so ㄲ
    // and the other doubled ones, like ㅒ and ㅖ, come from the shift row. That row covers the top
    // row only; upper() returns the keys of the other two unchanged.
    t.add(QStringLiteral("ko"),
          SecureKeyboardLayout({QStringLiteral("ㅂ ㅈ ㄷ ㄱ ㅅ ㅛ ㅕ ㅑ ㅐ ㅔ"), QStringLiteral("ㅁ ㄴ ㅇ ㄹ ㅎ ㅗ ㅓ ㅏ ㅣ"),
                                QStringLiteral("ㅋ ㅌ ㅊ ㅍ ㅠ ㅜ ㅡ")},
                               {.autoShift = false,
                                .composition = Composition::hangul,
                                .label = QStringLiteral("한글"),
                                .latin = false,
                                .shiftRows = {QStringLiteral("ㅃ ㅉ ㄸ ㄲ ㅆ ㅛ ㅕ ㅑ ㅒ ㅖ")}}));
    // The marks behind the hamza key are stored separated by spaces, one
    // alternative each.
    t.add(QStringLiteral("ar"),
          SecureKeyboardLayout(
              {QStringLiteral("ض ص ث ق ف غ ع ه خ ح ج"), QStringLiteral("ش س ي ب ل ا ت ن م ك ط"),
               QStringLiteral("ذ ء ؤ ر ى ة و ز ظ د")},
              {.accents = {{QStringLiteral("ا"), QStringLiteral("أإآٱ")},
                           {QStringLiteral("ي"), QStringLiteral("ئ")},
                           {QStringLiteral("ء"), s(u"\u064E \u064B \u064F \u064C \u0650 \u064D \u0652 \u0651")}},
               .autoShift = false,
               .comma = QStringLiteral("،"),
               .digits = QStringLiteral("١ ٢ ٣ ٤ ٥ ٦ ٧ ٨ ٩ ٠"),
               .label = QStringLiteral("أبت"),
               .latin = false,
               .punctuation = arabicPunctuation(),
               .rightToLeft = true,
               .shift = false}));
    // The Persian forms ی and ک are the keys, and the Arabic ي and ك are alternatives. They are
    // different code points, so text that needs the Arabic ones cannot use the keys directly.
    t.add(QStringLiteral("fa"),
          SecureKeyboardLayout({QStringLiteral("ض ص ث ق ف غ ع ه خ ح ج چ"), QStringLiteral("ش س ی ب ل ا ت ن م ک گ"),
                                QStringLiteral("ظ ط ژ ز ر ذ د پ و")},
                               {.accents = {{QStringLiteral("ا"), QStringLiteral("آأإء")},
                                            {QStringLiteral("ی"), QStringLiteral("ئي")},
                                            {QStringLiteral("ه"), QStringLiteral("ۀة")},
                                            {QStringLiteral("ک"), QStringLiteral("ك")},
                                            {QStringLiteral("و"), QStringLiteral("ؤ")}},
                                .autoShift = false,
                                .comma = QStringLiteral("،"),
                                .digits = kPersianDigits,
                                .label = QStringLiteral("آبپ"),
                                .latin = false,
                                .punctuation = arabicPunctuation(),
                                .rightToLeft = true,
                                .shift = false}));
    // The retroflex letters ٹ, ڈ and ڑ have no keys and sit behind ت, د and ر. As the full stop is
    // ۔, the ASCII dot is put first in the punctuation.
    t.add(QStringLiteral("ur"),
          SecureKeyboardLayout({QStringLiteral("ض ص ث ق ف غ ع ہ خ ح ج چ"), QStringLiteral("ش س ی ب ل ا ت ن م ک گ ھ"),
                                QStringLiteral("ظ ط ژ ز ر ذ د پ و ے ں")},
                               {.accents = {{QStringLiteral("ا"), QStringLiteral("آء")},
                                            {QStringLiteral("ت"), QStringLiteral("ٹ")},
                                            {QStringLiteral("د"), QStringLiteral("ڈ")},
                                            {QStringLiteral("ر"), QStringLiteral("ڑ")},
                                            {QStringLiteral("ہ"), QStringLiteral("ۃ")},
                                            {QStringLiteral("ی"), QStringLiteral("ئ")},
                                            {QStringLiteral("و"), QStringLiteral("ؤ")}},
                                .autoShift = false,
                                .comma = QStringLiteral("،"),
                                .digits = kPersianDigits,
                                .fullStop = QStringLiteral("۔"),
                                .label = QStringLiteral("ابپ"),
                                .latin = false,
                                .punctuation = withFullStopFirst(arabicPunctuation()),
                                .rightToLeft = true,
                                .shift = false}));
    // Devanagari, Bengali and Thai keep their combining marks as keys of
    // their own. An alternative made of several code points is stored with a
    // space after it, so that the pop-up offers it as one character; the
    // nukta letters are decomposed sequences.
    t.add(QStringLiteral("hi"),
          SecureKeyboardLayout(
              {s(u"\u094C \u0948 \u093E \u0940 \u0942 \u092C \u0939 \u0917 \u0926 \u091C \u0921 \u093C"),
               s(u"\u094B \u0947 \u094D \u093F \u0941 \u092A \u0930 \u0915 \u0924 \u091A \u091F"),
               s(u"\u0902 \u092E \u0928 \u0935 \u0932 \u0938 \u092F")},
              {.accents = {{s(u"\u0915"), s(u"\u0915\u093C \u0915\u094D\u0937")},
                           {s(u"\u0916"), s(u"\u0916\u093C ")},
                           {s(u"\u0917"), s(u"\u0917\u093C ")},
                           {s(u"\u091C"), s(u"\u091C\u093C \u091C\u094D\u091E")},
                           {s(u"\u0921"), s(u"\u0921\u093C \u0922\u093C")},
                           {s(u"\u092A"), s(u"\u092B\u093C ")},
                           {s(u"\u0924"), s(u"\u0924\u094D\u0930 ")},
                           {s(u"\u0930"), s(u"\u0943 \u090B")},
                           {s(u"\u0938"), s(u"\u0937 \u0936\u094D\u0930")},
                           {s(u"\u094B"), s(u"\u0949 \u0911")},
                           {s(u"\u0902"), s(u"\u0950")}},
               .autoShift = false,
               .digits = s(u"\u0967 \u0968 \u0969 \u096A \u096B \u096C \u096D \u096E \u096F \u0966"),
               .fullStop = s(u"\u0964"),
               .label = s(u"\u0915\u0916\u0917"),
               .latin = false,
               .punctuation = withFullStopFirst(secureKeyboardDefaultPunctuation()),
               .shiftRows = {s(u"\u0914 \u0910 \u0906 \u0908 \u090A \u092D \u0919 \u0918 \u0927 \u091D \u0922 \u091E"),
                             s(u"\u0913 \u090F \u0905 \u0907 \u0909 \u092B \u0931 \u0916 \u0925 \u091B \u0920"),
                             s(u"\u0901 \u0923 \u0929 \u0934 \u0933 \u0936 \u092F\u093C")}}));
    // Built like Hindi, with vowel signs opposite independent vowels. A key may itself consist of
    // several code points: U+09A1 U+09BC is one key because rows are cut only at spaces, and its
    // shifted form is U+09A2 U+09BC.
    t.add(QStringLiteral("bn"),
          SecureKeyboardLayout(
              {s(u"\u09CC \u09C8 \u09BE \u09C0 \u09C2 \u09AC \u09B9 \u0997 \u09A6 \u099C \u09A1 \u09BC"),
               s(u"\u09CB \u09C7 \u09CD \u09BF \u09C1 \u09AA \u09B0 \u0995 \u09A4 \u099A \u099F"),
               s(u"\u0982 \u09AE \u09A8 \u09A1\u09BC \u09B2 \u09B8 \u09AF")},
              {.accents = {{s(u"\u09B0"), s(u"\u09C3 ")},
                           {s(u"\u0995"), s(u"\u0995\u09CD\u09B7 ")},
                           {s(u"\u099C"), s(u"\u099C\u09CD\u099E ")}},
               .autoShift = false,
               .digits = s(u"\u09E7 \u09E8 \u09E9 \u09EA \u09EB \u09EC \u09ED \u09EE \u09EF \u09E6"),
               .fullStop = s(u"\u0964"),
               .label = s(u"\u0995\u0996\u0997"),
               .latin = false,
               .punctuation = withFullStopFirst(secureKeyboardDefaultPunctuation()),
               .shiftRows = {s(u"\u0994 \u0990 \u0986 \u0988 \u098A \u09AD \u0999 \u0998 \u09A7 \u099D \u09A2 \u099E"),
                             s(u"\u0993 \u098F \u0985 \u0987 \u0989 \u09AB \u098B \u0996 \u09A5 \u099B \u09A0"),
                             s(u"\u0981 \u09A3 \u09B7 \u09A2\u09BC \u09CE \u09B6 \u09AF\u09BC")}}));
    // Four letter rows, with the separate number row switched off; the ten Thai digits are in the
    // shift rows instead. They are still passed as digits, so that the constructor links each one
    // to its ASCII digit: U+0E51 is the shifted form of "/" and offers 1. Every shift row has as
    // many keys as its base row, 12, 12, 11 and 10, and an extra or missing key would shift all
    // pairs after it.
    t.add(QStringLiteral("th"),
          SecureKeyboardLayout(
              {s(u"\u0E45 / - \u0E20 \u0E16 \u0E38 \u0E36 \u0E04 \u0E15 \u0E08 \u0E02 \u0E0A"),
               s(u"\u0E46 \u0E44 \u0E33 \u0E1E \u0E30 \u0E31 \u0E35 \u0E23 \u0E19 \u0E22 \u0E1A \u0E25"),
               s(u"\u0E1F \u0E2B \u0E01 \u0E14 \u0E40 \u0E49 \u0E48 \u0E32 \u0E2A \u0E27 \u0E07"),
               s(u"\u0E1C \u0E1B \u0E41 \u0E2D \u0E34 \u0E37 \u0E17 \u0E21 \u0E43 \u0E1D")},
              {.autoShift = false,
               .digits = s(u"\u0E51 \u0E52 \u0E53 \u0E54 \u0E55 \u0E56 \u0E57 \u0E58 \u0E59 \u0E50"),
               .label = s(u"\u0E01\u0E02\u0E04"),
               .latin = false,
               .numberRow = false,
               .shiftRows = {s(u"+ \u0E51 \u0E52 \u0E53 \u0E54 \u0E39 \u0E3F \u0E55 \u0E56 \u0E57 \u0E58 \u0E59"),
                             s(u"\u0E50 \" \u0E0E \u0E11 \u0E18 \u0E4D \u0E4A \u0E13 \u0E2F \u0E0D \u0E10 ,"),
                             s(u"\u0E24 \u0E06 \u0E0F \u0E42 \u0E0C \u0E47 \u0E4B \u0E29 \u0E28 \u0E0B ."),
                             s(u"( ) \u0E09 \u0E2E \u0E3A \u0E4C ? \u0E12 \u0E2C \u0E26")}}));
    return t;
}

const Table& table()
{
    // Built on the first call and not changed afterwards. The language guarantees that the
    // initialisation runs once even if several threads arrive together, and the lookups hand out
    // references into this object.
    static const Table built = buildTable();
    return built;
}

} // namespace

QString toString(SecureKeyboardComposition composition)
{
    const QMetaEnum meta = QMetaEnum::fromType<SecureKeyboardComposition>();
    // valueToKey() returns null for a value the enum does not name, and the result then ends after
    // the dot. For telex it is "SecureKeyboardComposition.telex".
    return QStringLiteral("SecureKeyboardComposition.") + QLatin1String(meta.valueToKey(int(composition)));
}

QStringList secureKeyboardDefaultPunctuation()
{
    // The dot is left out on purpose of the list itself: withFullStopFirst() adds it where a
    // layout has another sign as its full stop.
    return {QStringLiteral(","), QStringLiteral("?"), QStringLiteral("!"), QStringLiteral("'"),
            QStringLiteral("\""), QStringLiteral("-"), QStringLiteral(":"), QStringLiteral(";"),
            QStringLiteral("@"), QStringLiteral("#"), QStringLiteral("/"), QStringLiteral("&")};
}

// The options are taken by value, so most strings can be moved into the members. digits, accents,
// shiftRows and uppercase must not be moved here, because the body still reads them.
SecureKeyboardLayout::SecureKeyboardLayout(const QStringList& rows, Options options)
    : m_rows(split(rows))
    , m_digits(options.digits.split(QLatin1Char(' ')))
    , m_label(std::move(options.label))
    , m_latin(options.latin)
    , m_numberRow(options.numberRow)
    , m_shift(options.shift)
    , m_autoShift(options.autoShift)
    , m_comma(std::move(options.comma))
    , m_fullStop(std::move(options.fullStop))
    , m_punctuation(std::move(options.punctuation))
    , m_composition(options.composition)
    , m_rightToLeft(options.rightToLeft)
{
    // A long press on a native digit offers the ASCII one.
    pair({options.digits}, {kAsciiDigits}, m_accents);
    // Runs after the digit pairs, so an explicit entry for a digit would replace its ASCII
    // alternative.
    for (const auto& [key, alternatives] : options.accents)
        m_accents.insert(key, alternatives);
    // The shift rows come first and the single uppercase entries second, so that the latter win
    // for a key named in both. Keys without an entry are left to toUpper() in upper().
    pair(rows, options.shiftRows, m_upper);
    for (const auto& [key, upper] : options.uppercase)
        m_upper.insert(key, upper);
}

// The code must match exactly: "EN" or a code with a region, such as "pt-BR", gets the English
// layout. The returned reference stays valid for as long as the table does.
const SecureKeyboardLayout& SecureKeyboardLayout::of(const QString& code)
{
    const auto& layouts = table().layouts;
    const auto it = layouts.find(code);
    return it != layouts.end() ? it->second : english();
}

// Uses the same fallback as of(), so the code returned here always names the layout that of()
// would return for the original one.
QString SecureKeyboardLayout::resolve(const QString& code)
{
    return table().layouts.count(code) ? code : QStringLiteral("en");
}

const QStringList& SecureKeyboardLayout::languages()
{
    return table().codes;
}

const SecureKeyboardLayout& SecureKeyboardLayout::english()
{
    // at() throws if the entry is missing, so buildTable() has to keep adding "en".
    return table().layouts.at(QStringLiteral("en"));
}

QString SecureKeyboardLayout::upper(const QString& key) const
{
    const auto it = m_upper.constFind(key);
    if (it != m_upper.cend())
        return *it;
    // The standard capital is used only if it has the same length in UTF-16 units. ß would become
    // "SS" and is returned unchanged, so that one key press still enters one character. Caseless
    // letters come back as they are.
    const QString standard = key.toUpper();
    return standard.size() == key.size() ? standard : key;
}

QStringList SecureKeyboardLayout::accentsFor(const QString& key) const
{
    const auto it = m_accents.constFind(key);
    if (it == m_accents.cend())
        return {};
    // One space anywhere switches the whole entry to this form, so an entry cannot mix separated
    // and unseparated alternatives. Empty parts are skipped, which lets a trailing space mark a
    // single alternative of several code points without adding an empty one.
    if (it->contains(QLatin1Char(' ')))
        return it->split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList units;
    units.reserve(it->size());
    // Works on UTF-16 units, so "çćč" gives three alternatives. A character beyond U+FFFF would be
    // cut into its two surrogates and needs the form with a space.
    for (const QChar unit : *it)
        units.append(QString(unit));
    return units;
}

} // namespace mervanta

#include "moc_secure_keyboard_layout.cpp"
