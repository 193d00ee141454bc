#!/usr/bin/python3
"""Reads what korimo-cli fits and catalog write with the tools their users have: astropy and
fitsverify for the FITS files, Python's csv and json modules for the catalogue.

    check_with_astropy.py KORIMO_CLI

The OES files are the demo set and files written here: each pixel type, odd sizes, NaN payloads,
infinities, whole floats and -0.0, and remarks with umlauts, commas, quotes, line breaks,
apostrophes and lengths beyond one card. For each FITS file: fitsverify finds nothing, the
checksums hold, the data equals the OES pixels with the rows reversed, bit for bit, every float
keyword of a raw header field is a real number that reads back as the same float32, the remarks
come back whole, a demo file points at its object, and the extension OESHEAD holds the 512 header
bytes. For the catalogue: every float reads back as the bits of its _bits column. Exits with 1 and
says what differs when anything does.
"""
import csv
import io
import json
import os
import struct
import subprocess
import sys
import tempfile
import warnings

import astropy
import numpy as np
from astropy.coordinates import SkyCoord
from astropy.io import fits

# The raw float fields by offset and keyword, as the FITS writer names them.
FLOAT_FIELDS = {24: "OESYEMOD", 28: "OESHOMIS", 32: "OESSTART", 36: "OESJULDA", 52: "OESIMAGR",
                56: "OESPXWID", 68: "OESREKTA", 72: "OESDEKLI", 76: "OESLONGI", 80: "OESLATIT",
                88: "OESMAXIM", 92: "OESMINIM", 120: "OESINTEG", 124: "OESTRANS",
                128: "OESTEMPE", 240: "OESFIXOF", 244: "OESFIXDY"}
DTYPES = {4: "u1", 9: "<i2", 32: "<f4", 34: "<f4"}
MAGIC = struct.pack("<ii", 19590804, 19870818)

failures = []
beyond_astropy = []  # remarks that this astropy cannot read back from any card
positioned = []  # the demo files whose position was checked


def check(ok, what):
    if not ok:
        failures.append(what)


def oes_file(path, columns, rows, typ, pixels, floats=None, remarks=()):
    header = bytearray(512)
    struct.pack_into("<6i", header, 0, columns, rows, 0, 0, typ, 0)
    for offset, value in (floats or {}).items():
        struct.pack_into("<I", header, offset, value)
    header[248:256] = MAGIC
    for i, text in enumerate(remarks):
        raw = text.encode("cp1252")[:64]
        header[256 + 64 * i:256 + 64 * i + len(raw)] = raw
    with open(path, "wb") as f:
        f.write(bytes(header) + pixels.astype(DTYPES[typ]).tobytes())


# Remarks (Windows-1252 text) and what a FITS reader gives back: apostrophes, which a card
# doubles, long texts on CONTINUE cards, blanks and ampersands where the cards meet.
REMARKS = [
    ("Al's CCD, Bo's dome, Cy's car: it's clear. Observer's log: ok!!!",
     "Al's CCD, Bo's dome, Cy's car: it's clear. Observer's log: ok!!!"),
    ("Seeing 2'', 3'' later", "Seeing 2'', 3'' later"),
    ("'" * 64, "'" * 64),
    ("\u00e4" * 32 + "x'yz", "ae" * 32 + "x'yz"),
    ("\u00e4" * 33 + "'yz", "ae" * 33 + "'yz"),
    ("\u00e4" * 34, "ae" * 34),
    ("\u00e4" * 34 + "!", "ae" * 34 + "!"),
    ("\u00b0\u00b0" + "'" * 62, "degdeg" + "'" * 62),
    ("   vorne", "   vorne"),
    ("Rand   ", "Rand"),
    ("\u00e4" * 34 + "   ", "ae" * 34),
    ("\u00e4" * 33 + "    x", "ae" * 33 + "    x"),
    ("Ende&", "Ende&"),
    ("\u00e4" * 34 + "&", "ae" * 34 + "&"),
    ("\u00e4" * 33 + "&b", "ae" * 33 + "&b"),
    ("x' / y", "x' / y"),
]


# The demo set's objects at their J2000 positions (SIMBAD), as DS9 and astropy are to show them.
DEMO_POSITIONS = {"m42-orionnebel": ("05h35m17.3s", "-05d23m28s"),
                  "m51-strudelgalaxie": ("13h29m52.7s", "+47d11m43s"),
                  "m13-kugelsternhaufen": ("16h41m41.63s", "+36d27m40.75s"),
                  "m27-hantelnebel": ("19h59m36.34s", "+22d43m16.09s"),
                  "ngc7000-nordamerika": ("20h59m17.1s", "+44d31m44s")}


def check_position(name, header):
    """RA and DEC in degrees, and OBJCTRA and OBJCTDEC, each within 0.1" of the object (a float32
    Rektas near 20h resolves 0.008 s of time, 0.12")."""
    positioned.append(name)
    expected = SkyCoord(*DEMO_POSITIONS[name])
    for ra, dec, unit in (("RA", "DEC", "deg"), ("OBJCTRA", "OBJCTDEC", ("hourangle", "deg"))):
        got = SkyCoord(header.get(ra, 0), header.get(dec, 0), unit=unit)
        off = got.separation(expected).arcsec
        check(off < 0.1, f"{name}: {ra} {header.get(ra)}, {dec} {header.get(dec)} lie "
                          f"{off:.0f}\" from the object")


def astropy_keeps(text):
    """Whether this astropy reads back a string card that it wrote itself. 5.2.1 does not where
    a continued string holds two apostrophes in a row (astropy issue 14581), nor, in any version,
    an apostrophe followed by " /" (18831) or a '&' that ends a continued string."""
    return fits.Card.fromstring(fits.Card("OESBEM1", text).image).value == text


def float_bits(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


def write_cases(folder):
    rng = np.random.default_rng(7)
    oes_file(os.path.join(folder, "typ4-odd.oes"), 7, 5, 4,
             rng.integers(0, 256, (5, 7)))
    oes_file(os.path.join(folder, "typ9-odd.oes"), 5, 3, 9,
             rng.integers(-32768, 32768, (3, 5)))
    special = np.array([0x7FC12345, 0x7F800001, 0xFFC00000, 0x7F800000, 0xFF800000, 0x80000000,
                        0x00000001, 0x3FC00000], dtype="<u4").view("<f4").reshape(2, 4)
    oes_file(os.path.join(folder, "typ32-special.oes"), 4, 2, 32, special,
             floats={36: 0x7FC00000, 128: 0xFF800000, 52: float_bits(0.1), 88: 0x7F7FFFFF,
                     92: 0x00000001},
             remarks=["Gr\u00fc\u00dfe, \"klar\"\r\nzweite Zeile", "5\u00b0C", "", "\u00e4" * 64])
    # Whole floats and -0.0 in fields and pixels: FITS reals, not integers; a float whose
    # shortest text reads back one off through a double; a negative NaN with a payload.
    oes_file(os.path.join(folder, "typ32-whole.oes"), 2, 2, 32,
             np.array([[1000, 5], [-0.0, 7]], dtype="<f4"),
             floats={240: 0x80000000, 88: float_bits(1000.0), 92: float_bits(0.0),
                     120: float_bits(60.0), 244: 0x15AE43FD, 56: 0xFFC12345})
    for n in range(0, len(REMARKS), 4):
        oes_file(os.path.join(folder, f"remarks{n // 4}.oes"), 1, 1, 4, np.zeros((1, 1)),
                 remarks=[remark for remark, _ in REMARKS[n:n + 4]])
    oes_file(os.path.join(folder, "typ34-ramp.oes"), 3, 4, 34,
             np.arange(12, dtype="<f4").reshape(4, 3) / 7,
             floats={24: float_bits(2000 * 512 + 2 * 32 + 9), 28: float_bits(75907.125),
                     128: float_bits(-25.3), 120: float_bits(90.5)})


def check_fits(oes_path, fits_path):
    name = os.path.basename(oes_path)
    raw = open(oes_path, "rb").read()
    columns, rows, typ = struct.unpack_from("<i", raw, 0)[0], struct.unpack_from("<i", raw, 4)[0], \
        struct.unpack_from("<i", raw, 16)[0]
    count = columns * rows
    itemsize = np.dtype(DTYPES[typ]).itemsize
    pixels = np.frombuffer(raw, DTYPES[typ], count, 512).reshape(rows, columns)
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # a checksum that fails is a warning in astropy
        with fits.open(fits_path, checksum=True) as hdus:
            hdus.verify("exception")
            data = hdus[0].data
            check(data.shape == (rows, columns), f"{name}: shape {data.shape}")
            expected = pixels[::-1].astype(pixels.dtype.newbyteorder(">"))
            view = "u%d" % itemsize
            check(np.array_equal(data.view(">" + view if itemsize > 1 else view),
                                 expected.view(">" + view if itemsize > 1 else view)),
                  f"{name}: data differs from the OES pixels with the rows reversed")
            header = hdus[0].header
            for offset, keyword in FLOAT_FIELDS.items():
                stored = struct.unpack_from("<I", raw, offset)[0]
                value = header[keyword]
                if isinstance(value, int):  # bool included
                    check(False, f"{name}: {keyword} = {value!r} reads as an integer")
                elif isinstance(value, float):
                    got = float_bits(np.float32(value))
                    check(got == stored, f"{name}: {keyword} reads {got:08X}, stored {stored:08X}")
                else:  # a string for a value that is no finite number, its bits in the comment
                    expected = np.frombuffer(struct.pack("<I", stored), "<f4")[0]
                    read = float(value)
                    check(not np.isfinite(expected) and
                          (np.isnan(read) if np.isnan(expected) else read == expected) and
                          header.comments[keyword].endswith(f"bits 0x{stored:08X}"),
                          f"{name}: {keyword} is {value!r} for {stored:08X}")
            if typ in (32, 34):
                for keyword in ("DATAMIN", "DATAMAX", "EXPTIME"):
                    check(type(header.get(keyword, 0.0)) is float,
                          f"{name}: {keyword} = {header.get(keyword)!r} is no real number")
            if name[:-len(".oes")] in DEMO_POSITIONS:
                check_position(name[:-len(".oes")], header)
            if name.startswith("remarks"):
                n = int(name[len("remarks"):-len(".oes")]) * 4
                for i, (_, text) in enumerate(REMARKS[n:n + 4]):
                    keyword = f"OESBEM{i + 1}"
                    if astropy_keeps(text):
                        check(header[keyword] == text,
                              f"{name}: {keyword} is {header[keyword]!r}, not {text!r}")
                    else:
                        beyond_astropy.append(text)
            check(bytes(hdus["OESHEAD"].data) == raw[:512], f"{name}: OESHEAD differs")
    verified = subprocess.run(["fitsverify", fits_path], capture_output=True, text=True).stdout
    check("Verification found 0 warning(s) and 0 error(s)" in verified,
          f"{name}: fitsverify: {verified[-300:]}")


def check_floats(what, records):
    """Every float field of every record, read as Python reads a number (a double) and rounded to
    float32, has the bits of its _bits column; one that is no number is "nan", "inf" or "-inf"."""
    names = [name[:-len("_bits")] for name in records[0] if name.endswith("_bits")]
    check(len(names) == len(FLOAT_FIELDS), f"{what}: bits columns {names}")
    for record in records:
        for name in names:
            value, bits = record[name], int(record[name + "_bits"], 16)
            if value in ("nan", "inf", "-inf"):
                ok = (bits & 0x7F800000) == 0x7F800000 and \
                    (value == "nan") == ((bits & 0x007FFFFF) != 0) and \
                    (value == "-inf") == (bits == 0xFF800000)
            else:
                ok = not isinstance(value, int) and float_bits(np.float32(float(value))) == bits
            check(ok, f"{what}: {os.path.basename(record['file'])}: {name} is {value!r} "
                      f"for bits {bits:08X}")


def run(args):
    return subprocess.run(args, capture_output=True, check=False)


def main():
    cli = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        demo = os.path.join(work, "demo")
        cases = os.path.join(work, "cases")
        os.makedirs(cases)
        subprocess.run([cli, "sample", demo], check=True, capture_output=True)
        write_cases(cases)
        done = run([cli, "fits", demo, cases])
        check(done.returncode == 0, f"korimo-cli fits: exit {done.returncode}: {done.stderr}")
        oes_files = sorted(os.path.join(d, f) for d in (demo, cases) for f in os.listdir(d)
                           if open(os.path.join(d, f), "rb").read(256)[248:256] == MAGIC)
        for path in oes_files:
            check_fits(path, os.path.splitext(path)[0] + ".fits")

        check(sorted(positioned) == sorted(DEMO_POSITIONS), f"positions of {positioned}")

        listing = run([cli, "catalog", demo, cases])
        check(listing.returncode == 0, f"catalog: exit {listing.returncode}")
        records = list(csv.DictReader(io.StringIO(listing.stdout.decode("utf-8"), newline="")))
        check(len(records) == len(oes_files), f"catalog: {len(records)} records")
        special = [r for r in records if r["file"].endswith("typ32-special.oes")][0]
        check(special["remark1"] == "Gr\u00fc\u00dfe, \"klar\"\r\nzweite Zeile",
              f"catalog: remark1 is {special['remark1']!r}")
        check(special["remark2"] == "5\u00b0C", f"catalog: remark2 is {special['remark2']!r}")
        check(special["ImagRot"] == "0.1" and np.float32(special["ImagRot"]) == np.float32(0.1),
              f"catalog: ImagRot is {special['ImagRot']}")
        check_floats("catalog", records)

        as_json = run([cli, "catalog", "--json", demo, cases])
        entries = json.loads(as_json.stdout)
        check(len(entries) == len(records), "catalog --json: record count")
        special = [e for e in entries if e["file"].endswith("typ32-special.oes")][0]
        check(special["JulDat"] == "nan" and special["Temperature"] == "-inf" and
              special["JulDat_bits"] == "7FC00000",
              f"catalog --json: NaN and -infinity are {special['JulDat']!r}, "
              f"{special['Temperature']!r}")
        check_floats("catalog --json", entries)
        check(special["remark1"] == "Gr\u00fc\u00dfe, \"klar\"\r\nzweite Zeile",
              "catalog --json: remark1")
        ramp = [e for e in entries if e["file"].endswith("typ34-ramp.oes")][0]
        check(ramp["date_obs"] == "2000-02-09T21:05:07.125" and ramp["temperature_c"] == -25.3,
              f"catalog --json: {ramp['date_obs']}, {ramp['temperature_c']}")

    for failure in failures:
        print(failure)
    for text in beyond_astropy:
        print(f"not checked: astropy {astropy.__version__} cannot read back the remark {text!r}")
    print(f"astropy, csv, json: {len(oes_files)} files checked, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
