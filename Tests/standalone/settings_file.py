#!/usr/bin/env python3
"""Reads and edits the standalone program's properties file in tests.

  settings_file.py keys FILE                 prints the value names, one a line
  settings_file.py value FILE NAME           prints a value ("windowX" ...)
  settings_file.py set-value FILE NAME TEXT  sets a value, adding it when missing
  settings_file.py param FILE ID             prints a parameter's value in "filterState"
  settings_file.py set-param FILE ID VALUE   rewrites that value in "filterState"

"filterState" is the framework's base64 form ("<size>.<chars>", six bits a
character, least significant bits first) of the instrument's binary state:
"VC2!", a little-endian 32-bit length, then the XML text and a zero byte.
"""
import re
import struct
import sys
import xml.etree.ElementTree as ET

TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode(text):
    size_text, _, chars = text.partition(".")
    size = int(size_text)
    data = bytearray(size)
    bit = 0
    for c in chars:
        value = TABLE.index(c)
        for k in range(6):
            if bit >= size * 8:
                break
            if value & (1 << k):
                data[bit >> 3] |= 1 << (bit & 7)
            bit += 1
    return bytes(data)


def encode(data):
    bits = len(data) * 8
    out = []
    for start in range(0, (bits + 5) // 6 * 6, 6):
        value = 0
        for k in range(6):
            b = start + k
            if b < bits and data[b >> 3] & (1 << (b & 7)):
                value |= 1 << k
        out.append(TABLE[value])
    return str(len(data)) + "." + "".join(out)


def state_xml(blob):
    magic, length = struct.unpack("<4sI", blob[:8])
    if magic != b"VC2!":
        sys.exit("filterState is not a binary XML state")
    return blob[8 : 8 + length].rstrip(b"\0").decode("utf-8")


def state_blob(xml_text):
    body = xml_text.encode("utf-8") + b"\0"
    return b"VC2!" + struct.pack("<I", len(body)) + body


def main():
    command, path = sys.argv[1], sys.argv[2]
    tree = ET.parse(path)
    values = {v.get("name"): v for v in tree.getroot().iter("VALUE")}
    if command == "keys":
        print("\n".join(values))
        return
    if command == "value":
        if sys.argv[3] not in values:
            sys.exit(f"no value {sys.argv[3]}")
        print(values[sys.argv[3]].get("val"))
        return
    if command == "set-value":
        value = values.get(sys.argv[3])
        if value is None:
            value = ET.SubElement(tree.getroot(), "VALUE", {"name": sys.argv[3]})
        value.set("val", sys.argv[4])
        tree.write(path, encoding="UTF-8", xml_declaration=True)
        return
    state = values["filterState"]
    text = state_xml(decode(state.get("val")))
    param = sys.argv[3]
    pattern = re.compile(r'(<PARAM id="' + re.escape(param) + r'" value=")([^"]*)(")')
    match = pattern.search(text)
    if match is None:
        sys.exit(f"no parameter {param} in filterState")
    if command == "param":
        print(match.group(2))
        return
    if command == "set-param":
        text = pattern.sub(lambda m: m.group(1) + sys.argv[4] + m.group(3), text, count=1)
        state.set("val", encode(state_blob(text)))
        tree.write(path, encoding="UTF-8", xml_declaration=True)
        return
    sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
