#include "app/l10n/app_locale.h"

#include <QLocale>

namespace mervanta {

namespace {

// Language subtags with a Preferred-Value in the IANA language subtag registry
// (type "language", Deprecated). Only the registry's own replacements: broader
// alias data (macrolanguages, "nb"/"no", "tl"/"fil") is deliberately not used.
const QHash<QString, QString> &languageTable()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("in"), QStringLiteral("id")},   // Indonesian
        {QStringLiteral("iw"), QStringLiteral("he")},   // Hebrew
        {QStringLiteral("ji"), QStringLiteral("yi")},   // Yiddish
        {QStringLiteral("jw"), QStringLiteral("jv")},   // Javanese
        {QStringLiteral("mo"), QStringLiteral("ro")},   // Moldavian
        {QStringLiteral("aam"), QStringLiteral("aas")}, // Aramanik
        {QStringLiteral("adp"), QStringLiteral("dz")},  // Adap
        {QStringLiteral("aue"), QStringLiteral("ktz")}, // ǂKxʼauǁʼein
        {QStringLiteral("ayx"), QStringLiteral("nun")}, // Ayi (China)
        {QStringLiteral("bgm"), QStringLiteral("bcg")}, // Baga Mboteni
        {QStringLiteral("bjd"), QStringLiteral("drl")}, // Bandjigali
        {QStringLiteral("ccq"), QStringLiteral("rki")}, // Chaungtha
        {QStringLiteral("cjr"), QStringLiteral("mom")}, // Chorotega
        {QStringLiteral("cka"), QStringLiteral("cmr")}, // Khumi Awa Chin
        {QStringLiteral("cmk"), QStringLiteral("xch")}, // Chimakum
        {QStringLiteral("coy"), QStringLiteral("pij")}, // Coyaima
        {QStringLiteral("cqu"), QStringLiteral("quh")}, // Chilean Quechua
        {QStringLiteral("drh"), QStringLiteral("khk")}, // Darkhat
        {QStringLiteral("drw"), QStringLiteral("prs")}, // Darwazi
        {QStringLiteral("gav"), QStringLiteral("dev")}, // Gabutamon
        {QStringLiteral("gfx"), QStringLiteral("vaj")}, // Mangetti Dune ǃXung
        {QStringLiteral("ggn"), QStringLiteral("gvr")}, // Eastern Gurung
        {QStringLiteral("gti"), QStringLiteral("nyc")}, // Gbati-ri
        {QStringLiteral("guv"), QStringLiteral("duz")}, // Gey
        {QStringLiteral("hrr"), QStringLiteral("jal")}, // Horuru
        {QStringLiteral("ibi"), QStringLiteral("opa")}, // Ibilo
        {QStringLiteral("ilw"), QStringLiteral("gal")}, // Talur
        {QStringLiteral("jeg"), QStringLiteral("oyb")}, // Jeng
        {QStringLiteral("kgc"), QStringLiteral("tdf")}, // Kasseng
        {QStringLiteral("kgh"), QStringLiteral("kml")}, // Upper Tanudan Kalinga
        {QStringLiteral("koj"), QStringLiteral("kwv")}, // Sara Dunjo
        {QStringLiteral("krm"), QStringLiteral("bmf")}, // Krim
        {QStringLiteral("ktr"), QStringLiteral("dtp")}, // Kota Marudu Tinagas
        {QStringLiteral("kvs"), QStringLiteral("gdj")}, // Kunggara
        {QStringLiteral("kwq"), QStringLiteral("yam")}, // Kwak
        {QStringLiteral("kxe"), QStringLiteral("tvd")}, // Kakihum
        {QStringLiteral("kzj"), QStringLiteral("dtp")}, // Coastal Kadazan
        {QStringLiteral("kzt"), QStringLiteral("dtp")}, // Tambunan Dusun
        {QStringLiteral("lii"), QStringLiteral("raq")}, // Lingkhim
        {QStringLiteral("lmm"), QStringLiteral("rmx")}, // Lamam
        {QStringLiteral("meg"), QStringLiteral("cir")}, // Mea
        {QStringLiteral("mst"), QStringLiteral("mry")}, // Cataelano Mandaya
        {QStringLiteral("mwj"), QStringLiteral("vaj")}, // Maligo
        {QStringLiteral("myt"), QStringLiteral("mry")}, // Sangab Mandaya
        {QStringLiteral("nad"), QStringLiteral("xny")}, // Nijadali
        {QStringLiteral("ncp"), QStringLiteral("kdz")}, // Ndaktup
        {QStringLiteral("nnx"), QStringLiteral("ngv")}, // Ngong
        {QStringLiteral("nts"), QStringLiteral("pij")}, // Natagaimas
        {QStringLiteral("oun"), QStringLiteral("vaj")}, // ǃOǃung
        {QStringLiteral("pcr"), QStringLiteral("adx")}, // Panang
        {QStringLiteral("pmc"), QStringLiteral("huw")}, // Palumata
        {QStringLiteral("pmu"), QStringLiteral("phr")}, // Mirpur Panjabi
        {QStringLiteral("ppa"), QStringLiteral("bfy")}, // Pao
        {QStringLiteral("ppr"), QStringLiteral("lcq")}, // Piru
        {QStringLiteral("pry"), QStringLiteral("prt")}, // Pray 3
        {QStringLiteral("puz"), QStringLiteral("pub")}, // Purum Naga
        {QStringLiteral("sca"), QStringLiteral("hle")}, // Sansu
        {QStringLiteral("skk"), QStringLiteral("oyb")}, // Sok
        {QStringLiteral("tdu"), QStringLiteral("dtp")}, // Tempasuk Dusun
        {QStringLiteral("thc"), QStringLiteral("tpo")}, // Tai Hang Tong
        {QStringLiteral("thx"), QStringLiteral("oyb")}, // The
        {QStringLiteral("tie"), QStringLiteral("ras")}, // Tingal
        {QStringLiteral("tkk"), QStringLiteral("twm")}, // Takpa
        {QStringLiteral("tlw"), QStringLiteral("weo")}, // South Wemale
        {QStringLiteral("tmp"), QStringLiteral("tyj")}, // Tai Mène
        {QStringLiteral("tne"), QStringLiteral("kak")}, // Tinoc Kallahan
        {QStringLiteral("tnf"), QStringLiteral("prs")}, // Tangshewi
        {QStringLiteral("tsf"), QStringLiteral("taj")}, // Southwestern Tamang
        {QStringLiteral("uok"), QStringLiteral("ema")}, // Uokha
        {QStringLiteral("xba"), QStringLiteral("cax")}, // Kamba (Brazil)
        {QStringLiteral("xia"), QStringLiteral("acn")}, // Xiandao
        {QStringLiteral("xkh"), QStringLiteral("waw")}, // Karahawyana
        {QStringLiteral("xsj"), QStringLiteral("suj")}, // Subi
        {QStringLiteral("ybd"), QStringLiteral("rki")}, // Yangbye
        {QStringLiteral("yma"), QStringLiteral("lrr")}, // Yamphe
        {QStringLiteral("ymt"), QStringLiteral("mtm")}, // Mator-Taygi-Karagas
        {QStringLiteral("yos"), QStringLiteral("zom")}, // Yos
        {QStringLiteral("yuu"), QStringLiteral("yug")}, // Yugh
    };
    return table;
}

// Region subtags with a Preferred-Value in the same registry.
const QHash<QString, QString> &regionTable()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("BU"), QStringLiteral("MM")}, // Burma
        {QStringLiteral("DD"), QStringLiteral("DE")}, // German Democratic Republic
        {QStringLiteral("FX"), QStringLiteral("FR")}, // Metropolitan France
        {QStringLiteral("TP"), QStringLiteral("TL")}, // East Timor
        {QStringLiteral("YD"), QStringLiteral("YE")}, // Democratic Yemen
        {QStringLiteral("ZR"), QStringLiteral("CD")}, // Zaire
    };
    return table;
}

bool isAsciiLetters(QStringView s)
{
    for (QChar c : s) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return !s.isEmpty();
}

bool isAsciiDigits(QStringView s)
{
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !s.isEmpty();
}

} // namespace

AppLocale::AppLocale(const QString &languageCode, const QString &countryCode)
    : m_language(canonicalLanguageCode(languageCode))
    , m_country(canonicalCountryCode(countryCode))
{
}

AppLocale AppLocale::fromSubtags(const QString &languageCode, const QString &scriptCode, const QString &countryCode)
{
    AppLocale l(languageCode, countryCode);
    l.m_script = scriptCode;
    return l;
}

AppLocale AppLocale::fromName(QStringView name)
{
    // Drop a POSIX code set or modifier ("de_DE.UTF-8@euro").
    qsizetype cut = name.size();
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] == u'.' || name[i] == u'@') {
            cut = i;
            break;
        }
    }
    name = name.left(cut);
    // The C and POSIX locales (no LANG set) name no language; their texts
    // and conventions are English.
    if (name == u"C" || name == u"POSIX")
        return AppLocale(QStringLiteral("en"));
    QString language;
    QString script;
    QString country;
    int index = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != u'_' && name[i] != u'-')
            continue;
        const QStringView part = name.mid(start, i - start);
        start = i + 1;
        if (index++ == 0) {
            language = part.toString();
        } else if (script.isEmpty() && country.isEmpty() && part.size() == 4 && isAsciiLetters(part)) {
            script = part.toString();
        } else if (country.isEmpty()
                   && ((part.size() == 2 && isAsciiLetters(part)) || (part.size() == 3 && isAsciiDigits(part)))) {
            country = part.toString();
        }
        // Variants and extensions play no part in choosing a catalogue.
    }
    return fromSubtags(language, script, country);
}

AppLocale AppLocale::fromQLocale(const QLocale &locale)
{
    return fromName(locale.name());
}

AppLocale AppLocale::system()
{
    return fromQLocale(QLocale::system());
}

QString AppLocale::toString() const
{
    QString out = m_language;
    if (!m_script.isEmpty())
        out += u'_' + m_script;
    if (!m_country.isEmpty())
        out += u'_' + m_country;
    return out;
}

QString AppLocale::canonicalLanguageCode(const QString &code)
{
    return languageTable().value(code, code);
}

QString AppLocale::canonicalCountryCode(const QString &code)
{
    return regionTable().value(code, code);
}

QString AppLocale::canonicalizedName(const QString &name)
{
    if (name.size() < 5)
        return name;
    qsizetype separator = -1;
    if (name[2] == u'-' || name[2] == u'_')
        separator = 2;
    else if (name[3] == u'-' || name[3] == u'_')
        separator = 3;
    if (separator < 0)
        return name;
    QString region = name.mid(separator + 1);
    if (region.size() <= 3)
        region = region.toUpper();
    return name.left(separator) + u'_' + region;
}

const QHash<QString, QString> &AppLocale::deprecatedLanguageSubtags()
{
    return languageTable();
}

const QHash<QString, QString> &AppLocale::deprecatedRegionSubtags()
{
    return regionTable();
}

} // namespace mervanta
