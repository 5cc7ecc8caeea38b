#!/usr/bin/env python3
"""Lists the words of type, file and widget names that docs/glossary.md lacks.

The names of the program's own code (the layer folders and sim/; not the
tests) are split at their capitals into words: file names, the types that
the code declares (class, struct, enum, using, typedef), and the widgets'
object names. A word counts as explained when it is in the English word
list (/usr/share/dict/words, Debian's wamerican), in the glossary's tables
(the first column's `Word` entries), or in the small allow-list below.
Prints every other word with a name it came from and exits 1; exits 0 when
none is left.

    python3 scripts/glossary_check.py            the check (CI runs it)
    python3 scripts/glossary_check.py --all      every word found, with counts
"""
import collections
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ["platform", "common", "data", "link", "alarm", "chart", "tunelib", "record", "axis", "parameter",
           "position", "monitor", "press", "print", "tuning", "frequency", "app", "sim"]
GLOSSARY = ROOT / "docs" / "glossary.md"
WORDS = pathlib.Path("/usr/share/dict/words")

# Words every programmer reads without a glossary: the usual short forms of
# code and of Qt, units and file formats.
ALLOWED = {
    "app", "args", "ascii", "btn", "buf", "cfg", "cmd", "cpp", "csv", "ctx", "dlg", "fft", "gui",
    "hex", "id", "ids", "io", "ip", "lib", "libs", "msg", "nav", "ok", "pdf", "pid", "pty", "qt",
    "rx", "sim", "tx", "txt", "ui", "utf", "xfer", "yaml", "json", "crc", "lsb", "msb", "rtu",
    "usb", "tcp", "max", "min", "num", "src", "std", "str", "tbl", "tmp", "val", "var", "vs", "init",
    "impl", "info", "pos", "ptr", "calc", "sec", "ms", "hz", "cnt", "idx", "len", "fn", "dir",
    "opt", "opts", "param", "params", "pch", "ctl", "ctrl", "util", "utils", "ack", "nak", "mm",
    "rpm", "cw", "ccw", "png", "hdr", "eof", "abs", "inc", "ref", "req", "res", "resp", "wnd",
    "config", "consts", "desc", "dirs", "eval", "ext", "vals", "colour", "glyphs", "popup",
    "splitter", "stepper", "unmark", "pacer", "radix", "termios", "modbus", "mdi", "os", "pc",
    "db", "def", "dev", "dll", "fd", "rc", "op", "ctor", "addr", "cmds", "conv", "seq", "rec",
    "reg", "regs", "sel", "seg", "sys", "ver", "freq", "img", "pic", "elem", "geom", "compat",
}

SHORT_ENGLISH = {"at", "by", "do", "if", "in", "is", "it", "no", "of", "on", "or", "to", "up"}

TYPE_DECL = re.compile(
    r"\b(?:class|struct|enum(?:\s+class)?|union)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)\s*[:{;]"
    r"|\busing\s+([A-Za-z_]\w*)\s*="
    r"|\btypedef\b[^;]*?\b([A-Za-z_]\w*)\s*;")
OBJECT_NAME = re.compile(r"setObjectName\(\s*(?:QStringLiteral\(|QLatin1String\(|QString\()?\s*\"([^\"]+)\"")
QT_CLASS = re.compile(r"^Q[A-Z]")
TYPE_PREFIX = re.compile(r"^[TCSEI](?=[A-Z])")
# Designer-style widget names: a widget kind and a number (Label1, Timer1).
DESIGNER = re.compile(r"^(Timer|Label|Panel|Button|BitBtn|ComboBox|Edit|CheckBox|RadioGroup|RadioButton|"
                      r"ListBox|Memo|PageControl|TabSheet|ProgressBar|Bevel|PopupMenu|MainMenu|Image|"
                      r"ToolBar|GroupBox|StringGrid|SpeedButton|StatusBar)\d+$")


def split_words(name):
    """FooBarBAZQux2 -> Foo Bar BAZ Qux; snake_case is split at _ too."""
    words = []
    for part in re.split(r"[_\d]+", name):
        words += re.findall(r"[A-Z]+(?=[A-Z][a-z])|[A-Z]?[a-z]+|[A-Z]+", part)
    return words


def source_names():
    """(name, where) of every file, declared type and widget object name."""
    for folder in FOLDERS:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            rel = path.relative_to(ROOT).as_posix()
            yield path.stem, rel
            text = path.read_text(encoding="utf-8", errors="replace")
            for m in TYPE_DECL.finditer(text):
                name = next(g for g in m.groups() if g)
                if QT_CLASS.match(name):
                    continue  # Qt's own classes, declared ahead of use
                # The kind letter before a type's name (TForm, CSeq, SRecord,
                # EKind, IInterface) is the glossary's first entry, not a word.
                yield TYPE_PREFIX.sub("", name), rel
            for m in OBJECT_NAME.finditer(text):
                yield m.group(1), rel


def glossary_words():
    """The `Word` entries of the glossary's table rows (first column)."""
    words = set()
    for line in GLOSSARY.read_text(encoding="utf-8").splitlines():
        if line.startswith("|"):
            first = line.split("|")[1]
            for entry in re.findall(r"`([A-Za-z]+)`", first):
                words.add(entry.lower())
                # A made-up compound (RavEriZevi) explains its parts too.
                words |= {w.lower() for w in split_words(entry)}
    return words


def is_english(word, english):
    """A word of the list; of two letters only the few plain ones (the list
    holds many two-letter abbreviations, which the glossary must explain)."""
    return word in SHORT_ENGLISH if len(word) == 2 else word in english


def main():
    if not WORDS.exists():
        print(f"{WORDS} is missing: scripts/deps.sh installs it (Debian's wamerican)", file=sys.stderr)
        return 2
    english = {w.strip().lower() for w in WORDS.read_text(encoding="utf-8", errors="replace").split()}
    known = glossary_words() if GLOSSARY.exists() else set()
    seen = collections.defaultdict(set)
    for name, where in source_names():
        if DESIGNER.match(name):
            continue  # explained by kind in the glossary's designer section
        for word in split_words(name):
            if len(word) > 1:
                seen[word.lower()].add((name, where))
    if "--all" in sys.argv:
        for word, names in sorted(seen.items(), key=lambda kv: -len(kv[1])):
            tag = "glossary" if word in known else ("english" if is_english(word, english) else "-")
            print(f"{word}\t{len(names)}\t{tag}\t{sorted(names)[0][0]}\t{sorted(names)[0][1]}")
        return 0
    missing = sorted(w for w in seen if not is_english(w, english) and w not in known and w not in ALLOWED)
    for word in missing:
        name, where = sorted(seen[word])[0]
        print(f"{word}: {name} ({where}) and {len(seen[word]) - 1} more")
    if missing:
        print(f"{len(missing)} words of type, file or widget names are not explained in "
              f"{GLOSSARY.relative_to(ROOT)}", file=sys.stderr)
        return 1
    print(f"glossary: every word of {len(seen)} in type, file and widget names is explained")
    return 0


if __name__ == "__main__":
    sys.exit(main())
