#!/usr/bin/python3
"""The rule of the program's texts, checked over the sources: what a user reads is German and
comes from one place, src/rtl/messages.h. So no string literal anywhere else in src/ looks like a
German text (a letter of Windows-1252 beyond ASCII, or a German word), except in the few places
listed below with their reason; and every literal of the catalogue is Windows-1252 written with
escapes, never raw UTF-8 (which the compiler would take as other characters)."""
import pathlib
import re
import sys

# The source tree: the argument, or the one this script stands in.
ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
CATALOGUE = ("src/rtl/messages.h", "src/rtl/messages.cpp")

# Texts that are not messages: the captions of the windows' own controls belong to their forms,
# the identification texts to korimodef, the remarks of the demo files are file content, and the
# kind detection compares a first line with a byte.
ALLOWED = {
    "src/app/MainUnit.cpp": {
        r"OES-Fileviewer f\xFCr Windows",
        r"KORIMO - Der Dateibetrachter f\xFCr OES-Files",
    },
    "src/app/IntroUnit.cpp": {r"Der Dateibetrachter f\xFCr OES-Files", r"\xA9 2026 Korimo"},
    "src/korimodef/korimodef.h": {r"Korimo f\xFCr Windows"},
    "src/demo/demo_files.cpp": {
        r"Synthetische Aufnahme f\xFCr Korimo",
        r"Sternfeld mit Nebel, Himmelshintergrund und Rauschen",
    },
    "src/korimolib/file_kind.cpp": {r"\xFC"},
}

LITERAL = re.compile(r'(?<![A-Za-z0-9_\'])(?:u8|L|u|U)?"((?:[^"\\\n]|\\.)*)"')
HIGH_ESCAPE = re.compile(r"\\x[89A-Fa-f][0-9A-Fa-f]")
GERMAN_WORD = re.compile(
    r"\b(Die|Der|Das|Dies|Ein|Eine|Kein|Keine|ist|nicht|kann|werden|wird|keine|kein|von|bis|"
    r"und|oder|bei|beim|nach|mehr|muss|Datei|Dateien|Ordner|Fehler|Aufruf|Befehl)\b")
# The bytes that Windows-1252 leaves undefined.
UNDEFINED = re.compile(r"\\x(81|8[Dd]|8[Ff]|90|9[Dd])")


def literals(path):
    """(line number, literal) of every string literal outside comments."""
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        code = line.strip()
        if code.startswith("//") or code.startswith("#include"):
            continue
        code = re.sub(r"//[^\"]*$", "", line)
        for match in LITERAL.finditer(code):
            yield number, match.group(1)


def main():
    problems = []
    for path in sorted((ROOT / "src").rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        name = path.relative_to(ROOT).as_posix()
        for number, text in literals(path):
            where = f"{name}:{number}: \"{text}\""
            if name in CATALOGUE:
                if any(ord(c) > 127 for c in text):
                    problems.append(f"{where}: raw non-ASCII in the catalogue; write \\xNN escapes")
                if UNDEFINED.search(text):
                    problems.append(f"{where}: a byte that Windows-1252 does not define")
                continue
            looks_german = (HIGH_ESCAPE.search(text) or any(ord(c) > 127 for c in text)
                            or GERMAN_WORD.search(text))
            if looks_german and text not in ALLOWED.get(name, set()):
                problems.append(f"{where}: a German text outside {CATALOGUE[0]}")
    for problem in problems:
        print(problem)
    print(f"{len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
