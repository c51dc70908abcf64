# Writes letters.txt: every Vietnamese letter with marks, precomposed (NFC) and decomposed (NFD),
# as Python's Unicode database has them, so that the converter is checked against a source of
# its own. Run: python3 tests/text/data/make_letters.py > tests/text/data/letters.txt
import unicodedata

vowels = ["a", "a\u0306", "a\u0302", "e", "e\u0302", "i", "o", "o\u0302", "o\u031b", "u", "u\u031b", "y"]
tones = ["", "\u0301", "\u0300", "\u0309", "\u0303", "\u0323"]
print("# NFC<TAB>NFD, from Python's unicodedata " + unicodedata.unidata_version)
for case in (str.lower, str.upper):
    for v in vowels:
        for t in tones:
            if len(v) == 1 and t == "":
                continue
            nfc = unicodedata.normalize("NFC", case(v[0]) + v[1:] + t)
            print(nfc + "\t" + unicodedata.normalize("NFD", nfc))
for d in ("\u0111", "\u0110"):
    print(d + "\t" + unicodedata.normalize("NFD", d))
