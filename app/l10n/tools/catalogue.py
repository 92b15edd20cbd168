"""Loading and checking of the string catalogue data.

The catalogue folder holds one UTF-8 JSON object per language class (file name =
the class's locale name), `en.json` being the template that also carries the
argument metadata (`@key` entries), and `plural_forms.json`, the plural
categories that each plural message passes per language.

`load_catalogue` reads everything and checks every language against English:
only keys English has, the same arguments, the plural categories of
`plural_forms.json`. It never raises on a bad language file: problems are
collected as `Problem` records so the command-line validator can list them all
and the generator can decide what to do with them.
"""

from __future__ import annotations

import json
import os
import re
from collections import OrderedDict
from dataclasses import dataclass, field

# The 33 language classes in the order of the supported-locale list.
# (locale name, class name suffix)
LANGUAGE_CLASSES = [
    ("ar", "Ar"), ("bn", "Bn"), ("cs", "Cs"), ("da", "Da"), ("de", "De"),
    ("el", "El"), ("en", "En"), ("es", "Es"), ("fa", "Fa"), ("fi", "Fi"),
    ("fr", "Fr"), ("hi", "Hi"), ("hu", "Hu"), ("id", "Id"), ("it", "It"),
    ("ja", "Ja"), ("ko", "Ko"), ("ms", "Ms"), ("nl", "Nl"), ("no", "No"),
    ("pl", "Pl"), ("pt", "Pt"), ("ro", "Ro"), ("ru", "Ru"), ("sv", "Sv"),
    ("th", "Th"), ("tr", "Tr"), ("uk", "Uk"), ("ur", "Ur"), ("vi", "Vi"),
    ("zh", "Zh"), ("zh_CN", "ZhCn"), ("zh_TW", "ZhTw"),
]
LOCALE_NAMES = [name for name, _ in LANGUAGE_CLASSES]
# Classes that inherit the plain Chinese texts for entries they do not define.
REGIONAL_PARENT = {"zh_CN": "zh", "zh_TW": "zh"}
# The classes that must define every entry themselves once the catalogue is strict.
STRICT_CLASSES = [n for n in LOCALE_NAMES if n != "en" and n not in REGIONAL_PARENT]

PLURAL_CATEGORIES = ["zero", "one", "two", "few", "many", "other"]
ARG_TYPES = ("int", "String")
_IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")


class CatalogueError(Exception):
    """The English template or the plural table is unusable: nothing can be generated."""


@dataclass
class Problem:
    locale: str
    key: str | None  # None: the whole file
    message: str

    def __str__(self) -> str:
        where = f"{self.locale}.json" + (f" [{self.key}]" if self.key else "")
        return f"{where}: {self.message}"


@dataclass
class Message:
    key: str
    args: list  # [(name, type)]
    plural: str | None  # name of the counted argument
    english: object  # str, or OrderedDict category -> str

    @property
    def has_args(self) -> bool:
        return bool(self.args)


@dataclass
class LanguageFile:
    locale: str
    present: bool
    entries: "OrderedDict[str, object]" = field(default_factory=OrderedDict)  # valid entries only
    bad: dict = field(default_factory=dict)  # key -> [messages]
    file_problems: list = field(default_factory=list)


def parse_text(text: str):
    """Splits a catalogue text into pieces: ('lit', str) and ('arg', name).

    Placeholders are `{name}`; a literal brace is written doubled. Raises
    ValueError on any other use of a brace.
    """
    pieces = []
    literal = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == "{":
            if i + 1 < n and text[i + 1] == "{":
                literal.append("{")
                i += 2
                continue
            end = text.find("}", i + 1)
            if end < 0:
                raise ValueError("unclosed '{'")
            name = text[i + 1:end]
            if not _IDENT.match(name):
                raise ValueError(f"'{{{name}}}' is not a placeholder (write a literal brace as '{{{{')")
            if literal:
                pieces.append(("lit", "".join(literal)))
                literal = []
            pieces.append(("arg", name))
            i = end + 1
            continue
        if c == "}":
            if i + 1 < n and text[i + 1] == "}":
                literal.append("}")
                i += 2
                continue
            raise ValueError("single '}' (write a literal brace as '}}')")
        literal.append(c)
        i += 1
    if literal:
        pieces.append(("lit", "".join(literal)))
    return pieces


def placeholders(text: str) -> list:
    return [v for k, v in parse_text(text) if k == "arg"]


def _read_json(path):
    with open(path, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-8")  # UnicodeDecodeError is a ValueError
    if text.startswith("\ufeff"):
        text = text[1:]

    def no_duplicates(pairs):
        seen = OrderedDict()
        for k, v in pairs:
            if k in seen:
                raise ValueError(f"key '{k}' appears twice")
            seen[k] = v
        return seen

    return json.loads(text, object_pairs_hook=no_duplicates)


def _load_english(catalog_dir):
    path = os.path.join(catalog_dir, "en.json")
    try:
        data = _read_json(path)
    except (OSError, ValueError) as e:
        raise CatalogueError(f"en.json: {e}")
    if not isinstance(data, dict):
        raise CatalogueError("en.json: not a JSON object")
    messages = OrderedDict()
    for key, value in data.items():
        if key.startswith("@"):
            continue
        if not _IDENT.match(key):
            raise CatalogueError(f"en.json [{key}]: not a valid entry name")
        meta = data.get("@" + key)
        args = []
        plural = None
        if meta is not None:
            if not isinstance(meta, dict) or not isinstance(meta.get("args"), list):
                raise CatalogueError(f"en.json [@{key}]: metadata needs an 'args' list")
            for a in meta["args"]:
                if not isinstance(a, dict) or not _IDENT.match(str(a.get("name", ""))) or a.get("type") not in ARG_TYPES:
                    raise CatalogueError(f"en.json [@{key}]: bad argument {a!r}")
                args.append((a["name"], a["type"]))
            if len({a for a, _ in args}) != len(args):
                raise CatalogueError(f"en.json [@{key}]: duplicate argument names")
            plural = meta.get("plural")
            if plural is not None and (plural, "int") not in args:
                raise CatalogueError(f"en.json [@{key}]: 'plural' must name an int argument")
        names = {a for a, _ in args}
        if plural:
            if not isinstance(value, dict) or "other" not in value or any(c not in PLURAL_CATEGORIES for c in value):
                raise CatalogueError(f"en.json [{key}]: a plural message needs an object of CLDR categories with 'other'")
            texts = list(value.values())
        else:
            if not isinstance(value, str):
                raise CatalogueError(f"en.json [{key}]: text expected")
            texts = [value]
        for t in texts:
            if not isinstance(t, str) or not t:
                raise CatalogueError(f"en.json [{key}]: empty or non-text form")
            try:
                used = placeholders(t)
            except ValueError as e:
                raise CatalogueError(f"en.json [{key}]: {e}")
            for u in used:
                if u not in names:
                    raise CatalogueError(f"en.json [{key}]: placeholder {{{u}}} is not an argument")
        messages[key] = Message(key, args, plural, value)
    for key in data:
        if key.startswith("@") and key[1:] not in messages:
            raise CatalogueError(f"en.json [{key}]: metadata for an unknown entry")
    return messages


def _load_plural_forms(catalog_dir, messages):
    path = os.path.join(catalog_dir, "plural_forms.json")
    try:
        data = _read_json(path)
    except (OSError, ValueError) as e:
        raise CatalogueError(f"plural_forms.json: {e}")
    table = {}
    for key, m in messages.items():
        if not m.plural:
            continue
        row = data.get(key)
        if not isinstance(row, dict) or "default" not in row:
            raise CatalogueError(f"plural_forms.json: no 'default' row for plural message '{key}'")
        for loc, cats in row.items():
            if loc != "default" and loc not in LOCALE_NAMES:
                raise CatalogueError(f"plural_forms.json [{key}]: unknown language class '{loc}'")
            if not isinstance(cats, list) or "other" not in cats or any(c not in PLURAL_CATEGORIES for c in cats) \
                    or len(set(cats)) != len(cats):
                raise CatalogueError(f"plural_forms.json [{key}][{loc}]: bad category list {cats!r}")
        table[key] = row
        if set(plural_categories(table, key, "en")) != set(m.english.keys()):
            raise CatalogueError(f"plural_forms.json [{key}]: English categories differ from en.json")
    for key in data:
        if key not in messages or not messages[key].plural:
            raise CatalogueError(f"plural_forms.json: '{key}' is not a plural message")
    return table


def plural_categories(table, key, locale):
    row = table[key]
    cats = row.get(locale)
    if cats is None and locale in REGIONAL_PARENT:
        cats = row.get(REGIONAL_PARENT[locale])
    if cats is None:
        cats = row["default"]
    return [c for c in PLURAL_CATEGORIES if c in cats]


def _check_text(m: Message, text, problems, form=None):
    """Checks one text of a translated entry against the English message."""
    where = f"form '{form}': " if form else ""
    if not isinstance(text, str):
        problems.append(f"{where}text expected, found {type(text).__name__}")
        return
    if not text.strip():
        problems.append(f"{where}empty text")
        return
    try:
        used = placeholders(text)
    except ValueError as e:
        problems.append(f"{where}{e}")
        return
    names = [a for a, _ in m.args]
    english_texts = m.english.values() if isinstance(m.english, dict) else [m.english]
    english_used = set()
    for t in english_texts:
        english_used.update(placeholders(t))
    for u in used:
        if u not in names:
            problems.append(f"{where}unknown placeholder {{{u}}} (arguments: {', '.join(names) or 'none'})")
        elif u not in english_used:
            problems.append(f"{where}{{{u}}} is accepted but never inserted: leave it out")
    for a in names:
        if a not in english_used:
            continue  # accepted but never inserted (the product name)
        if a == m.plural and form is not None and form != "other":
            continue  # a form may spell its number instead of inserting the count
        if a not in used:
            problems.append(f"{where}missing argument {{{a}}}")


def check_entry(m: Message, value, locale, table):
    """Returns the list of problems of one translated entry (empty when sound)."""
    problems = []
    if m.plural:
        if not isinstance(value, dict):
            problems.append("plural message: an object of plural forms is expected")
            return problems
        expected = plural_categories(table, m.key, locale)
        unknown = [c for c in value if c not in PLURAL_CATEGORIES]
        if unknown:
            problems.append(f"unknown plural categories {unknown}")
        given = [c for c in PLURAL_CATEGORIES if c in value]
        if given != expected:
            problems.append(f"plural categories {given}, expected {expected}")
        for c in given:
            _check_text(m, value[c], problems, form=c)
    else:
        if isinstance(value, dict):
            problems.append("not a plural message: a text is expected")
            return problems
        _check_text(m, value, problems)
    return problems


# Entries that must read exactly as another entry in every language: the
# calendar event dialog's confirm button says what the export path dialog's
# does.
SAME_TEXT = {"calendarSave": "attachmentExportPathSave"}


def _check_same_texts(lf):
    for key, other in SAME_TEXT.items():
        mine, theirs = lf.entries.get(key), lf.entries.get(other)
        if mine is None and theirs is None:
            continue
        if mine != theirs:
            lf.bad.setdefault(key, []).append(f"must read the same as {other} ({theirs!r}), reads {mine!r}")
            lf.entries.pop(key, None)


def _load_language(catalog_dir, locale, messages, table):
    path = os.path.join(catalog_dir, locale + ".json")
    lf = LanguageFile(locale, present=os.path.exists(path))
    if not lf.present:
        return lf
    try:
        data = _read_json(path)
    except (OSError, ValueError) as e:
        lf.file_problems.append(f"unreadable: {e}")
        return lf
    if not isinstance(data, dict):
        lf.file_problems.append("not a JSON object")
        return lf
    for key, value in data.items():
        if key.startswith("@"):
            lf.bad.setdefault(key, []).append("metadata belongs in en.json only")
            continue
        m = messages.get(key)
        if m is None:
            lf.bad.setdefault(key, []).append("unknown key (English has no such entry)")
            continue
        errs = check_entry(m, value, locale, table)
        if errs:
            lf.bad[key] = errs
        else:
            lf.entries[key] = value
    _check_same_texts(lf)
    return lf


@dataclass
class Catalogue:
    messages: "OrderedDict[str, Message]"
    plural_table: dict
    languages: "OrderedDict[str, LanguageFile]"
    extra_files: list

    def errors(self, tolerated=None):
        """Every problem of the language files, minus the tolerated ones.

        `tolerated` maps a locale name to a list of keys (or "*" for the whole file).
        """
        tolerated = tolerated or {}
        out = []
        for loc, lf in self.languages.items():
            tol = tolerated.get(loc, [])
            if tol == "*":
                continue
            for p in lf.file_problems:
                out.append(Problem(loc, None, p))
            for key, errs in lf.bad.items():
                if key in tol:
                    continue
                for e in errs:
                    out.append(Problem(loc, key, e))
        return out

    def tolerated_problems(self, tolerated):
        out = []
        for loc, tol in (tolerated or {}).items():
            lf = self.languages.get(loc)
            if lf is None:
                continue
            if tol == "*":
                out += [Problem(loc, None, p) for p in lf.file_problems]
                out += [Problem(loc, k, e) for k, errs in lf.bad.items() for e in errs]
            else:
                out += [Problem(loc, k, e) for k in tol for e in lf.bad.get(k, [])]
        return out

    def missing(self, locale):
        """Entries that the class does not define itself."""
        lf = self.languages[locale]
        return [k for k in self.messages if k not in lf.entries]

    def order_warnings(self):
        out = []
        order = {k: i for i, k in enumerate(self.messages)}
        for loc, lf in self.languages.items():
            keys = [k for k in lf.entries if k in order]
            if keys != sorted(keys, key=order.get):
                out.append(Problem(loc, None, "entries are not in the order of en.json"))
        return out


def load_catalogue(catalog_dir) -> Catalogue:
    messages = _load_english(catalog_dir)
    table = _load_plural_forms(catalog_dir, messages)
    languages = OrderedDict()
    for loc in LOCALE_NAMES:
        if loc == "en":
            continue
        languages[loc] = _load_language(catalog_dir, loc, messages, table)
    known = {loc + ".json" for loc in LOCALE_NAMES} | {"plural_forms.json"}
    extra = sorted(f for f in os.listdir(catalog_dir) if f.endswith(".json") and f not in known)
    return Catalogue(messages, table, languages, extra)


def load_tolerated(path):
    if not path or not os.path.exists(path):
        return {}
    data = _read_json(path)
    if not isinstance(data, dict):
        raise CatalogueError(f"{path}: not a JSON object")
    for loc, keys in data.items():
        if loc not in LOCALE_NAMES or not (keys == "*" or isinstance(keys, list)):
            raise CatalogueError(f"{path}: bad entry {loc!r}")
    return data
