#!/usr/bin/env python3
"""Replaces the creation time that widl writes into a type library with a
fixed one, so that the same IDL always gives the same bytes.

widl records when it ran twice, as custom data of the library: a text
"Created by WIDL version V at <asctime>\\n" and the same moment as a 32-bit
count of seconds (a VT_UI4 value). Both are overwritten in place with the
moment given in seconds since 1970; every length and offset in the file stays
as it was.

usage: typelib_stamp.py <in.tlb> <out.tlb> <seconds>
"""
import calendar
import re
import struct
import sys
import time

VT_UI4 = 0x13
DATE_FORMAT = "%a %b %d %H:%M:%S %Y"  # asctime without its day padding
# asctime pads the day to two places with a space: "Thu Jan  1 ...".
TEXT = re.compile(rb"Created by WIDL version \S+ at "
                  rb"([A-Z][a-z]{2} [A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d \d{4})\n")
# widl's time may be local: its count lies within a day of the text read as UTC.
SLACK = 86400


def asctime_utc(seconds):
    return time.asctime(time.gmtime(seconds)).encode("ascii")


def stamped(data, seconds):
    texts = list(TEXT.finditer(data))
    if len(texts) != 1:
        sys.exit("typelib_stamp: expected one creation text, found %d" % len(texts))
    written = texts[0].group(1)
    around = calendar.timegm(time.strptime(written.decode("ascii").replace("  ", " "), DATE_FORMAT))
    counts = [at for at in range(len(data) - 5)
              if data[at] == VT_UI4 and data[at + 1] == 0
              and abs(struct.unpack_from("<I", data, at + 2)[0] - around) <= SLACK]
    if len(counts) != 1:
        sys.exit("typelib_stamp: expected one creation time, found %d" % len(counts))
    out = bytearray(data)
    out[texts[0].start(1):texts[0].end(1)] = asctime_utc(seconds)
    struct.pack_into("<I", out, counts[0] + 2, seconds)
    return bytes(out)


def main():
    source, target, seconds = sys.argv[1:4]
    seconds = int(seconds)
    with open(source, "rb") as f:
        data = f.read()
    with open(target, "wb") as f:
        f.write(stamped(data, seconds))


if __name__ == "__main__":
    main()
