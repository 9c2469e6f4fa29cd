#!/usr/bin/env python3
"""scripts/check-layers on copies of the tree: each case breaks one rule in
one file and the checker must refuse it, naming the file, the line and the
include; the tree as it stands passes."""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECKER = ROOT / "scripts" / "check-layers"

# (file below src/, include line added, what the message must say)
BROKEN = [
    ("frame/string_list.cpp", '#include "signin/token_cache.h"', "src/frame may not include src/signin"),
    ("net/web_address.cpp", '#include "transfer/downloader.h"', "src/net may not include src/transfer"),
    ("publish/nubis_uploader.cpp", '#include "packages/package_helper.h"', "src/publish may not include src/packages"),
    ("progress/text_format.cpp", "#include <unistd.h>", "a platform call"),
    ("signin/token_cache.cpp", "#include <sys/types.h>", "a platform call"),
    ("locale/user_locale.cpp", "#include <dlfcn.h>", "a platform call"),
    ("net/reply_scanner.h", "#include <netdb.h>", "a platform call"),
    ("updates/updater.cpp", "#include <filesystem>", "a platform call"),
    ("transfer/downloader.cpp", "#include <fstream>", "a platform call"),
    ("credentials/cache_fields.cpp", "#include <ctime>", "a platform call"),
    ("frame/module.h", "#include <zip.h>", "not in src/frame/layer.rules"),
    ("conntest/connection_test.cpp", '#include "net/no_such_header.h"', "no such header"),
]


def run(root):
    return subprocess.run([sys.executable, str(CHECKER), "--root", str(root)], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def copy_tree(self):
        work = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, work)
        for part in ("src", "platform", "include"):
            shutil.copytree(ROOT / part, work / part)
        return work

    def test_the_tree_keeps_its_layers(self):
        result = run(ROOT)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(result.stdout, "")

    def test_a_broken_rule_names_file_line_and_include(self):
        for file, line, why in BROKEN:
            with self.subTest(file=file, include=line):
                work = self.copy_tree()
                path = work / "src" / file
                text = path.read_text().splitlines()
                text.insert(1, line)
                path.write_text("\n".join(text) + "\n")
                result = run(work)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"src/{file}:2: {line}", result.stdout)
                self.assertIn(why, result.stdout)
                self.assertEqual(len(result.stdout.splitlines()), 1, result.stdout)

    def test_a_folder_without_rules_and_a_rule_naming_no_folder(self):
        work = self.copy_tree()
        (work / "src" / "shellint" / "layer.rules").unlink()
        rules = work / "src" / "conntest" / "layer.rules"
        rules.write_text(rules.read_text() + "include: nowhere\n")
        result = run(work)
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/shellint: no layer.rules", result.stdout)
        self.assertIn("src/conntest/layer.rules: 'nowhere' is not another folder of src/", result.stdout)

    def test_rules_cannot_allow_a_platform_call(self):
        work = self.copy_tree()
        rules = work / "src" / "net" / "layer.rules"
        rules.write_text(rules.read_text() + "system: <sys/socket.h>\n")
        result = run(work)
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/net/layer.rules: <sys/socket.h> is a platform call", result.stdout)


if __name__ == "__main__":
    unittest.main()
