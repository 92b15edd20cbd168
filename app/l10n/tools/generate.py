#!/usr/bin/env python3
"""Generates the C++ catalogue classes from the catalogue data.

    generate.py --catalog DIR --out DIR [--strict] [--tolerated FILE]

Writes into --out:
  app_localizations.h/.cpp        the abstract `AppLocalizations`, `lookupAppLocalizations`
                                  and the supported-locale list
  app_localizations_<name>.h/.cpp one language class per file (33)
  qml_app_localizations.h/.cpp    the QObject view of one catalogue for QML

Every language file is checked first (see catalogue.py). A problem in a language
file fails the generation unless the entry is listed in the tolerated file, in
which case it is reported and the entry falls back like a missing one. An entry
a class does not define falls back to English (the regional Chinese classes
inherit plain Chinese instead). With --strict every problem fails, and so does
an entry that one of the 31 language classes does not define itself.

Files are rewritten only when their content changes, so an edit of one language
recompiles only that language.
"""

import argparse
import os
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue as cat  # noqa: E402

NAMESPACE = "mervanta"
CXX_KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char
char8_t char16_t char32_t class compl concept const consteval constexpr constinit const_cast
continue co_await co_return co_yield decltype default delete do double dynamic_cast else enum
explicit export extern false float for friend goto if import inline int long module mutable
namespace new noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while xor xor_eq""".split())
# Names a QML property of a QObject must not take (QObject's own members, JavaScript words).
RESERVED_MEMBERS = {"objectName", "parent", "children", "destroyed", "deleteLater", "localeName",
                    "catalogue", "function", "var", "typeof", "instanceof", "in", "with", "yield",
                    "debugger", "finally", "extends", "super", "null", "undefined", "let", "await"}
ARG_CXX = {"int": "int", "String": "const QString &"}


def member_name(key):
    """C++ and QML name of an entry: the key, with '_' appended to a reserved word."""
    if key in CXX_KEYWORDS or key in RESERVED_MEMBERS:
        return key + "_"
    return key


def snake(class_suffix):
    out = ""
    for i, ch in enumerate(class_suffix):
        if ch.isupper() and i > 0:
            out += "_"
        out += ch.lower()
    return out


def cxx_string(text):
    """A C++ expression for the constant text `text`: a QString over a UTF-16
    literal, made without allocation (`constantText` of constant_text.h).

    Printable characters are written as they are (the sources are UTF-8);
    control, format (bidirectional marks included) and separator characters
    become universal character names so no invisible character sits in the
    generated code.
    """
    out = []
    for ch in text:
        o = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif o < 0x20 or o == 0x7F:
            out.append("\\x%02x\"u\"" % o)  # split the literal so no digit joins the escape
        elif o > 0x7F and unicodedata.category(ch) in ("Cc", "Cf", "Zl", "Zp", "Co", "Cn", "Cs"):
            out.append("\\u%04X" % o if o <= 0xFFFF else "\\U%08X" % o)
        else:
            out.append(ch)
    units = len(text.encode("utf-16-le")) // 2
    return 'constantText(u"' + "".join(out) + '", ' + str(units) + ')'


def comment_text(text):
    t = text.replace("\n", "\\n").replace("*/", "* /")
    return "".join(c if not unicodedata.category(c).startswith(("C", "Z")) or c == " " else "?" for c in t)


def signature(m, with_names=True, used=None):
    parts = []
    for name, typ in m.args:
        if with_names and (used is None or name in used):
            parts.append(f"{ARG_CXX[typ]}{'' if typ == 'String' else ' '}{name}")
        else:
            parts.append(f"{ARG_CXX[typ]}{'' if typ == 'String' else ' '}/*{name}*/")
    return ", ".join(parts)


def text_expr(m, text):
    pieces = cat.parse_text(text)
    types = dict(m.args)
    parts = []
    for kind, value in pieces:
        if kind == "lit":
            parts.append(cxx_string(value))
        elif types[value] == "int":
            parts.append(value + "Text")
        else:
            parts.append(value)
    if not parts:
        return "QString()"
    if len(parts) == 1 and pieces[0][0] == "arg" and types[pieces[0][1]] == "String":
        return "QString(" + parts[0] + ")"
    if pieces[0][0] == "arg" and types[pieces[0][1]] == "String" and len(parts) > 1:
        parts[0] = "QString(" + parts[0] + ")"
    return " + ".join(parts)


def used_args(m, value):
    texts = value.values() if isinstance(value, dict) else [value]
    used = set()
    for t in texts:
        used.update(cat.placeholders(t))
    return used


def member_definition(class_name, m, value):
    name = member_name(m.key)
    if not m.has_args:
        literal = "".join(v for _, v in cat.parse_text(value))  # undoubles literal braces
        return f"QString {class_name}::{name}() const\n{{\n    return {cxx_string(literal)};\n}}\n"
    used = used_args(m, value)
    lines = [f"QString {class_name}::{name}({signature(m, used=used)}) const", "{"]
    for arg, typ in m.args:
        if typ == "int" and arg in used:
            lines.append(f"    const QString {arg}Text = NumberText::integer({arg});")
    if m.plural:
        lines.append(f"    return PluralSelection::select({m.plural}, localeName(), {{")
        for c in cat.PLURAL_CATEGORIES:
            # Every field is named: the compiler flags designated lists with gaps.
            form = text_expr(m, value[c]) if c in value else "std::nullopt"
            lines.append(f"        .{c} = {form},")
        lines.append("    });")
    else:
        lines.append(f"    return {text_expr(m, value)};")
    lines.append("}")
    return "\n".join(lines) + "\n"


HEADER_NOTE = "// Generated by app/l10n/tools/generate.py from app/l10n/catalog; do not edit.\n"


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return False
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(content)
    os.replace(tmp, path)
    return True


def gen_interface(c):
    h = [HEADER_NOTE, "#pragma once\n",
         "#include <QList>", "#include <QString>", "", "#include <memory>", "",
         '#include "app/l10n/app_locale.h"', "", f"namespace {NAMESPACE} {{", "",
         "class AppLocalizationsDelegate;", "",
         "// The message catalogue of the user interface. Every language class derives",
         "// from it and answers every entry; an instance holds nothing but its locale",
         "// name and never changes. A plain entry returns a constant text, a message",
         "// composes its text from its arguments (integers in ASCII digits).",
         "class AppLocalizations",
         "{",
         "public:",
         "    explicit AppLocalizations(QString localeName);",
         "    virtual ~AppLocalizations();",
         "    AppLocalizations(const AppLocalizations &) = delete;",
         "    AppLocalizations &operator=(const AppLocalizations &) = delete;",
         "",
         "    // Canonical name of the class's locale (\"en\", \"zh_CN\", ...).",
         "    const QString &localeName() const { return m_localeName; }",
         "",
         "    // The delegate through which a localisation scope loads a catalogue.",
         "    static const AppLocalizationsDelegate delegate;",
         "    // The 33 supported locales, in the order in which resolution tries them.",
         "    static const QList<AppLocale> &supportedLocales();",
         "    // Number of entries of the catalogue.",
         f"    static constexpr int entryCount = {len(c.messages)};",
         ""]
    for m in c.messages.values():
        eng = m.english
        shown = eng if isinstance(eng, str) else "; ".join(f"{k}: {v}" for k, v in eng.items())
        h.append(f"    // en: \"{comment_text(shown)}\"")
        if m.has_args:
            h.append(f"    virtual QString {member_name(m.key)}({signature(m)}) const = 0;")
        else:
            h.append(f"    virtual QString {member_name(m.key)}() const = 0;")
    h += ["", "private:", "    const QString m_localeName;", "};", "",
          "// A new instance of the language class for `locale`: the class of China or",
          "// Taiwan for Chinese with those countries, else the class of the language.",
          "// Throws UnsupportedLocaleError when no class has the locale's language.",
          "std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale &locale);", "",
          f"}} // namespace {NAMESPACE}", ""]

    s = [HEADER_NOTE, '#include "app_localizations.h"', "",
         '#include "app/l10n/app_localizations_delegate.h"']
    for loc, suffix in cat.LANGUAGE_CLASSES:
        s.append(f'#include "app_localizations_{snake(suffix)}.h"')
    s += ['#include "app/l10n/unsupported_locale_error.h"', "", f"namespace {NAMESPACE} {{", "",
          "AppLocalizations::AppLocalizations(QString localeName)",
          "    : m_localeName(std::move(localeName))", "{", "}", "",
          "AppLocalizations::~AppLocalizations() = default;", "",
          "const AppLocalizationsDelegate AppLocalizations::delegate;", "",
          "const QList<AppLocale> &AppLocalizations::supportedLocales()", "{",
          "    static const QList<AppLocale> locales{"]
    for loc, _ in cat.LANGUAGE_CLASSES:
        lang, _, country = loc.partition("_")
        s.append(f'        AppLocale(QStringLiteral("{lang}")),' if not country else
                 f'        AppLocale(QStringLiteral("{lang}"), QStringLiteral("{country}")),')
    s += ["    };", "    return locales;", "}", "",
          "std::unique_ptr<AppLocalizations> lookupAppLocalizations(const AppLocale &locale)", "{",
          "    const QString language = locale.languageCode();",
          "    if (language == u\"zh\") {",
          "        const QString country = locale.countryCode();",
          "        if (country == u\"CN\")",
          "            return std::make_unique<AppLocalizationsZhCn>(AppLocale::canonicalizedName(QStringLiteral(\"zh_CN\")));",
          "        if (country == u\"TW\")",
          "            return std::make_unique<AppLocalizationsZhTw>(AppLocale::canonicalizedName(QStringLiteral(\"zh_TW\")));",
          "    }"]
    for loc, suffix in cat.LANGUAGE_CLASSES:
        if "_" in loc:
            continue
        s.append(f"    if (language == u\"{loc}\")")
        s.append(f"        return std::make_unique<AppLocalizations{suffix}>(AppLocale::canonicalizedName(QStringLiteral(\"{loc}\")));")
    s += ["    throw UnsupportedLocaleError(locale);", "}", "", f"}} // namespace {NAMESPACE}", ""]
    return "\n".join(h), "\n".join(s)


def gen_language(c, loc, suffix, texts, own_keys):
    class_name = "AppLocalizations" + suffix
    parent_loc = cat.REGIONAL_PARENT.get(loc)
    base = "AppLocalizations" + dict(cat.LANGUAGE_CLASSES)[parent_loc] if parent_loc else "AppLocalizations"
    base_header = f"app_localizations_{snake(dict(cat.LANGUAGE_CLASSES)[parent_loc])}.h" if parent_loc \
        else "app_localizations.h"
    keys = [k for k in c.messages if k in own_keys] if parent_loc else list(c.messages)
    final = "" if loc == "zh" else " final"
    h = [HEADER_NOTE, "#pragma once\n", f'#include "{base_header}"', "", f"namespace {NAMESPACE} {{", ""]
    if parent_loc:
        h.append(f"// Texts of the locale {loc}; every entry it does not define answers as {parent_loc}.")
    else:
        h.append(f"// Texts of the locale {loc}.")
    h += [f"class {class_name}{final} : public {base}", "{", "public:",
          f"    explicit {class_name}(QString localeName = QStringLiteral(\"{loc}\"));", ""]
    for k in keys:
        m = c.messages[k]
        h.append(f"    QString {member_name(k)}({signature(m, with_names=False)}) const override;")
    h += ["};", "", f"}} // namespace {NAMESPACE}", ""]

    s = [HEADER_NOTE, f'#include "app_localizations_{snake(suffix)}.h"', "",
         '#include "app/l10n/constant_text.h"', '#include "app/l10n/number_text.h"',
         '#include "app/l10n/plural_selection.h"', "",
         f"namespace {NAMESPACE} {{", "",
         f"{class_name}::{class_name}(QString localeName)",
         f"    : {base}(std::move(localeName))", "{", "}", ""]
    for k in keys:
        s.append(member_definition(class_name, c.messages[k], texts[k]))
    s += [f"}} // namespace {NAMESPACE}", ""]
    return "\n".join(h), "\n".join(s)


def gen_qml(c):
    h = [HEADER_NOTE, "#pragma once\n", "#include <QObject>", "#include <QString>", "",
         "#include <memory>", "", '#include "app_localizations.h"', '#include "qml_language_watch.h"', "",
         f"namespace {NAMESPACE} {{", "",
         "// The catalogue of one engine's current language as QML sees it: a property per",
         "// plain entry and an invokable method per message (also usable as a function",
         "// value, bound to this object). A change of language swaps the catalogue inside",
         "// and notifies: the plain entries through languageChanged(), the messages",
         "// through the language watch that a binding calling one of them subscribes to.",
         "class QmlAppLocalizations : public QObject", "{", "    Q_OBJECT",
         "    Q_PROPERTY(QString localeName READ localeName NOTIFY languageChanged)"]
    for m in c.messages.values():
        if not m.has_args:
            n = member_name(m.key)
            h.append(f"    Q_PROPERTY(QString {n} READ {n} NOTIFY languageChanged)")
    h += ["", "public:",
          "    explicit QmlAppLocalizations(std::shared_ptr<const AppLocalizations> catalogue, QObject *parent = nullptr);",
          "    ~QmlAppLocalizations() override;", "",
          "    const AppLocalizations &catalogue() const { return *m_catalogue; }",
          "    std::shared_ptr<const AppLocalizations> sharedCatalogue() const { return m_catalogue; }",
          "    // Reads from now on come from `catalogue`; bindings that read texts re-evaluate.",
          "    void setCatalogue(std::shared_ptr<const AppLocalizations> catalogue);",
          "    QString localeName() const;", ""]
    for m in c.messages.values():
        n = member_name(m.key)
        if m.has_args:
            h.append(f"    Q_INVOKABLE QString {n}({signature(m)}) const;")
        else:
            h.append(f"    QString {n}() const;")
    h += ["", "signals:", "    void languageChanged();", "",
          "private:", "    std::shared_ptr<const AppLocalizations> m_catalogue;",
          "    QmlLanguageWatch m_watch;", "};", "",
          f"}} // namespace {NAMESPACE}", ""]
    s = [HEADER_NOTE, '#include "qml_app_localizations.h"', "", f"namespace {NAMESPACE} {{", "",
         "QmlAppLocalizations::QmlAppLocalizations(std::shared_ptr<const AppLocalizations> catalogue, QObject *parent)",
         "    : QObject(parent)", "    , m_catalogue(std::move(catalogue))", "{",
         "    Q_ASSERT(m_catalogue);", "}", "",
         "QmlAppLocalizations::~QmlAppLocalizations() = default;", "",
         "void QmlAppLocalizations::setCatalogue(std::shared_ptr<const AppLocalizations> catalogue)", "{",
         "    Q_ASSERT(catalogue);", "    m_catalogue = std::move(catalogue);", "    m_watch.notify();",
         "    emit languageChanged();", "}", "",
         "QString QmlAppLocalizations::localeName() const", "{", "    return m_catalogue->localeName();", "}", ""]
    for m in c.messages.values():
        n = member_name(m.key)
        if m.has_args:
            call = ", ".join(a for a, _ in m.args)
            s.append(f"QString QmlAppLocalizations::{n}({signature(m)}) const\n{{\n"
                     f"    m_watch.capture(this);\n"
                     f"    return m_catalogue->{n}({call});\n}}\n")
        else:
            s.append(f"QString QmlAppLocalizations::{n}() const\n{{\n    return m_catalogue->{n}();\n}}\n")
    s += [f"}} // namespace {NAMESPACE}", ""]
    return "\n".join(h), "\n".join(s)


def output_files():
    names = ["app_localizations.h", "app_localizations.cpp", "qml_app_localizations.h", "qml_app_localizations.cpp"]
    for _, suffix in cat.LANGUAGE_CLASSES:
        names += [f"app_localizations_{snake(suffix)}.h", f"app_localizations_{snake(suffix)}.cpp"]
    return names


def main(argv=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("--catalog", required=True)
    ap.add_argument("--out")
    ap.add_argument("--strict", action="store_true")
    ap.add_argument("--tolerated")
    ap.add_argument("--list-outputs", action="store_true", help="print the generated file names and stop")
    args = ap.parse_args(argv)
    if args.list_outputs:
        print(";".join(output_files()))
        return 0

    try:
        c = cat.load_catalogue(args.catalog)
        tolerated = {} if args.strict else cat.load_tolerated(args.tolerated)
    except (cat.CatalogueError, ValueError, OSError) as e:
        print(f"catalogue: error: {e}", file=sys.stderr)
        return 1

    failures = [str(p) for p in c.errors(tolerated)]
    if args.strict:
        for loc in cat.STRICT_CLASSES:
            missing = c.missing(loc)
            if missing:
                failures.append(f"{loc}.json: {len(missing)} entries without their own text "
                                f"(first: {', '.join(missing[:5])})")
    if failures:
        for f in failures:
            print(f"catalogue: error: {f}", file=sys.stderr)
        print("catalogue: check the files with: python3 app/l10n/tools/validate.py app/l10n/catalog",
              file=sys.stderr)
        return 1
    for p in c.tolerated_problems(tolerated):
        print(f"catalogue: warning: {p} (entry falls back)")

    english = {k: m.english for k, m in c.messages.items()}
    resolved = {"en": (english, set(english))}
    for loc, _ in cat.LANGUAGE_CLASSES:
        if loc == "en":
            continue
        own = dict(c.languages[loc].entries)
        if loc in cat.REGIONAL_PARENT:
            resolved[loc] = (own, set(own))
        else:
            texts = dict(english)
            texts.update(own)
            resolved[loc] = (texts, set(own))

    os.makedirs(args.out, exist_ok=True)
    files = {}
    files["app_localizations.h"], files["app_localizations.cpp"] = gen_interface(c)
    files["qml_app_localizations.h"], files["qml_app_localizations.cpp"] = gen_qml(c)
    for loc, suffix in cat.LANGUAGE_CLASSES:
        texts, own = resolved[loc]
        h, s = gen_language(c, loc, suffix, texts, own)
        files[f"app_localizations_{snake(suffix)}.h"] = h
        files[f"app_localizations_{snake(suffix)}.cpp"] = s
    assert sorted(files) == sorted(output_files())
    for name, content in files.items():
        write_if_changed(os.path.join(args.out, name), content)
    # Which classes answer in English for lack of their own text.
    report = []
    for loc in cat.LOCALE_NAMES:
        if loc == "en":
            continue
        texts, own = resolved[loc]
        parent = cat.REGIONAL_PARENT.get(loc, "en")
        report.append(f"{loc}\t{len(own)}\t{len(c.messages) - len(own)} fall back to {parent}")
    write_if_changed(os.path.join(args.out, "catalogue_coverage.txt"), "\n".join(report) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
