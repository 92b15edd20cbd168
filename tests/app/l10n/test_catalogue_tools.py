#!/usr/bin/env python3
"""The catalogue validator and generator refuse bad language files.

Runs against copies of the real English template and plural table, each case
with one language file written for it.
"""

import contextlib
import io
import json
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
TOOLS = os.path.join(ROOT, "app", "l10n", "tools")
CATALOG = os.path.join(ROOT, "app", "l10n", "catalog")
sys.path.insert(0, TOOLS)

import generate  # noqa: E402
import validate  # noqa: E402


def run(main, args):
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(out):
        code = main(args)
    return code, out.getvalue()


class CatalogueToolsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="catalogue-")
        for name in ("en.json", "plural_forms.json"):
            shutil.copy(os.path.join(CATALOG, name), self.dir)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, name, content):
        path = os.path.join(self.dir, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(content if isinstance(content, str) else json.dumps(content, ensure_ascii=False))
        return path

    # A sound French file with a plain entry, messages and a plural message.
    SOUND = {
        "defaultServer": "Utiliser le serveur par défaut",
        "usernameMaxLength": "Le nom d'utilisateur ne peut pas dépasser {maxLength} caractères",
        "welcomeToApp": "Bienvenue sur Mervanta",
        "mailAttachingFiles": "Ajout des fichiers ({fileIndex} sur {fileCount})…",
        "mailMessageCount": {"one": "1 message", "other": "{count} messages"},
        "mailFieldLabel": "{label} :",
        "turnLabel": "ex. {{turn.example.com}}:port",
    }

    def test_sound_file_passes_and_strict_wants_every_entry(self):
        self.write("fr.json", self.SOUND)
        self.assertEqual(run(validate.main, [self.dir])[0], 0)
        code, out = run(validate.main, [self.dir, "--strict", "fr"])
        self.assertEqual(code, 1)
        self.assertIn("entries without their own text", out)
        # The regional Chinese classes are never required to be complete.
        self.write("zh_CN.json", {"hd": "发送高清图片和视频"})
        self.assertEqual(run(validate.main, [self.dir, "--strict", "zh_CN"])[0], 0)

    BAD = [
        ("missing argument", {"usernameMaxLength": "Nom trop long"}, "missing argument {maxLength}"),
        ("one of two arguments missing", {"mailAttachingFiles": "Ajout ({fileIndex})…"}, "missing argument {fileCount}"),
        ("unknown key", {"defaultServerX": "x"}, "unknown key"),
        ("metadata in a language file", {"@usernameMaxLength": {"args": []}}, "metadata belongs in en.json"),
        ("unknown placeholder", {"mailFieldLabel": "{libelle} :"}, "unknown placeholder {libelle}"),
        ("placeholder in a plain text", {"defaultServer": "Serveur {name}"}, "unknown placeholder {name}"),
        ("product name inserted", {"welcomeToApp": "Bienvenue sur {appName}"}, "accepted but never inserted"),
        ("plural category added", {"mailMessageCount": {"one": "1 message", "few": "{count} messages",
                                                        "other": "{count} messages"}},
         "expected ['one', 'other']"),
        ("plural category missing", {"mailMessageCount": {"other": "{count} messages"}}, "expected ['one', 'other']"),
        ("unknown plural category", {"mailMessageCount": {"one": "1 message", "lots": "x", "other": "{count} m"}},
         "unknown plural categories"),
        ("count missing from other", {"mailMessageCount": {"one": "1 message", "other": "messages"}},
         "missing argument {count}"),
        ("text for a plural message", {"mailMessageCount": "{count} messages"}, "object of plural forms"),
        ("forms for a plain text", {"defaultServer": {"other": "x"}}, "a text is expected"),
        ("empty text", {"defaultServer": " "}, "empty text"),
        ("number instead of text", {"defaultServer": 3}, "text expected"),
        ("single brace", {"mailFieldLabel": "{label} :}"}, "single '}'"),
        ("unclosed brace", {"mailFieldLabel": "{label"}, "unclosed"),
        ("save labels that differ", {"attachmentExportPathSave": "Enregistrer", "calendarSave": "Sauver"},
         "must read the same as attachmentExportPathSave"),
        ("one save label alone", {"calendarSave": "Enregistrer"}, "must read the same as attachmentExportPathSave"),
    ]

    def test_bad_entries_fail(self):
        for name, content, message in self.BAD:
            with self.subTest(name):
                self.write("fr.json", content)
                code, out = run(validate.main, [self.dir, "--only", "fr"])
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)
                self.assertIn("fr.json", out)

    def test_per_language_plural_table(self):
        # Russian passes one, few and other for the message counts; Japanese other alone.
        self.write("ru.json", {"mailMessageCount": {"one": "{count} сообщение", "few": "{count} сообщения",
                                                    "other": "{count} сообщений"},
                               "reactionCount": {"one": "{count} реакция", "few": "{count} реакции",
                                                 "other": "{count} реакций"}})
        self.write("ja.json", {"mailMessageCount": {"other": "{count} 件のメッセージ"}})
        code, out = run(validate.main, [self.dir, "--only", "ru", "ja"])
        self.assertEqual(code, 1)
        # reactionCount needs many in Russian; mailMessageCount does not.
        self.assertIn("ru.json [reactionCount]: plural categories ['one', 'few', 'other'], "
                      "expected ['one', 'few', 'many', 'other']", out)
        self.assertNotIn("[mailMessageCount]", out)
        # zh_TW without a row of its own follows zh.
        self.write("zh_TW.json", {"mailMessageCount": {"one": "1 則訊息", "other": "{count} 則訊息"}})
        code, out = run(validate.main, [self.dir, "--only", "zh_TW"])
        self.assertEqual(code, 1)
        self.assertIn("expected ['other']", out)

    def test_unreadable_files_fail(self):
        for name, content, message in [
            ("invalid JSON", '{"defaultServer": "x",}', "unreadable"),
            ("duplicate key", '{"defaultServer": "a", "defaultServer": "b"}', "appears twice"),
            ("not an object", '["x"]', "not a JSON object"),
        ]:
            with self.subTest(name):
                self.write("fr.json", content)
                code, out = run(validate.main, [self.dir])
                self.assertEqual(code, 1)
                self.assertIn(message, out)

    def test_generation_fails_on_a_bad_file_unless_tolerated(self):
        out_dir = os.path.join(self.dir, "out")
        self.write("fr.json", dict(self.SOUND, usernameMaxLength="Trop long", bogus="x"))
        code, out = run(generate.main, ["--catalog", self.dir, "--out", out_dir])
        self.assertEqual(code, 1)
        self.assertIn("missing argument {maxLength}", out)
        self.assertFalse(os.path.exists(out_dir))

        tolerated = self.write("tolerated.json", {"fr": ["usernameMaxLength", "bogus"]})
        code, out = run(generate.main, ["--catalog", self.dir, "--out", out_dir, "--tolerated", tolerated])
        self.assertEqual(code, 0, out)
        self.assertIn("warning", out)
        with open(os.path.join(out_dir, "app_localizations_fr.cpp"), encoding="utf-8") as f:
            source = f.read()
        # The tolerated entry answers in English; the sound ones in French.
        self.assertTrue("Username can't be longer than " in source, "Username can't be longer than ")
        self.assertTrue("Utiliser le serveur par défaut" in source, "Utiliser le serveur par défaut")
        self.assertFalse("Trop long" in source, "Trop long")
        # The literal braces of a text come out single.
        self.assertTrue('u"ex. {turn.example.com}:port"' in source, 'u"ex. {turn.example.com}:port"')

        # The strict build tolerates nothing and wants every entry.
        code, out = run(generate.main, ["--catalog", self.dir, "--out", out_dir, "--tolerated", tolerated, "--strict"])
        self.assertEqual(code, 1)
        self.assertIn("missing argument {maxLength}", out)
        self.assertIn("entries without their own text", out)

    def test_generated_sources_escape_texts(self):
        out_dir = os.path.join(self.dir, "out")
        self.write("fr.json", {"defaultServer": 'a "b" \\ c\u200fd\u202ae\u202c', "onboardingTagline": "x\ny"})
        self.assertEqual(run(generate.main, ["--catalog", self.dir, "--out", out_dir])[0], 0)
        with open(os.path.join(out_dir, "app_localizations_fr.cpp"), encoding="utf-8") as f:
            source = f.read()
        self.assertTrue('u"a \\"b\\" \\\\ c\\u200Fd\\u202Ae\\u202C"' in source, 'u"a \\"b\\" \\\\ c\\u200Fd\\u202Ae\\u202C"')
        self.assertTrue('u"x\\ny"' in source, 'u"x\\ny"')

    def test_repository_catalogue_is_valid(self):
        code, out = run(validate.main, [CATALOG, "--tolerated", os.path.join(TOOLS, "tolerated.json"), "--quiet"])
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
