#!/usr/bin/env python3
"""Checks what a school's Windows sees of the host's executable, by reading the file itself: a
64-bit program for the window subsystem, its version record (product, description, company,
version), its icon group of six PNG images, and its manifest (common controls 6, per-monitor DPI
awareness). Prints each check and ends with 'N passed, N failed'.

usage: check_pe.py tav-cbt.exe VERSION
"""
import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


class Pe:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = optional + (112 if self.magic == 0x20B else 96)
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            name, vsize, rva, raw_size, raw_pointer = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((rva, max(vsize, raw_size), raw_pointer))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError("address outside every section")

    def resources(self):
        """{(type, name): bytes} for every resource, first language of each."""
        base = self.offset(self.resource_rva)
        found = {}

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                yield name, target

        for type_id, type_target in entries(0):
            for name_id, name_target in entries(type_target & 0x7FFFFFFF):
                _, language_target = next(entries(name_target & 0x7FFFFFFF))
                rva, size = struct.unpack_from("<II", self.data, base + language_target)
                at = self.offset(rva)
                found[(type_id, name_id)] = self.data[at:at + size]
        return found


def version_string(block, key):
    """One StringFileInfo value of a VS_VERSIONINFO record: the String entry whose key is `key`."""
    wanted = key.encode("utf-16-le") + b"\0\0"
    at = block.find(wanted)
    while at >= 0 and at % 2:
        at = block.find(wanted, at + 1)
    if at < 6:
        return None
    value_length = struct.unpack_from("<H", block, at - 4)[0]
    value_at = (at + len(wanted) + 3) & ~3
    return block[value_at:value_at + 2 * value_length].decode("utf-16-le").rstrip("\0")


def main(path, version):
    pe = Pe(open(path, "rb").read())
    resources = pe.resources()
    results = []

    def check(name, ok, detail=""):
        results.append(ok)
        print(("ok   " if ok else "FAIL ") + name + (f" ({detail})" if detail and not ok else ""))

    check("64-bit executable (x86-64, PE32+)", pe.machine == 0x8664 and pe.magic == 0x20B, f"machine {pe.machine:#x}, magic {pe.magic:#x}")
    check("window (GUI) subsystem", pe.subsystem == 2, f"subsystem {pe.subsystem}")

    record = resources.get((RT_VERSION, 1), b"")
    for key, expected in [("ProductName", "TAV CBT"), ("FileDescription", "TAV CBT"), ("CompanyName", "tervanmirel"),
                          ("ProductVersion", version), ("FileVersion", version)]:
        found = version_string(record, key)
        check(f"version record {key} is {expected!r}", found == expected, f"found {found!r}")
    fixed = resources.get((RT_VERSION, 1), b"").find(struct.pack("<I", 0xFEEF04BD))
    if fixed >= 0:
        ms, ls = struct.unpack_from("<II", resources[(RT_VERSION, 1)], fixed + 8)
        numbers = f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}"
    else:
        numbers = None
    check(f"fixed file version is {version}", numbers == version, f"found {numbers}")

    group = resources.get((RT_GROUP_ICON, 1), b"")
    count = struct.unpack_from("<H", group, 4)[0] if len(group) >= 6 else 0
    check("icon group 1 has six images", count == 6, f"found {count}")
    images = []
    for i in range(count):
        width, height, _, _, _, _, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        images.append((width or 256, resources.get((RT_ICON, icon_id), b"")))
    check("every icon image is a PNG", bool(images) and all(data[:8] == b"\x89PNG\r\n\x1a\n" for _, data in images))
    check("icon sizes are distinct and include 16 and 256", len({w for w, _ in images}) == count and {16, 256} <= {w for w, _ in images},
          str(sorted(w for w, _ in images)))

    manifest = resources.get((RT_MANIFEST, 1), b"").decode("utf-8", "replace")
    check("manifest asks for common controls 6.0.0.0",
          'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' in " ".join(manifest.split()))
    check("manifest declares per-monitor DPI awareness", "PerMonitorV2" in manifest and "true/pm" in manifest)

    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    return 0 if passed == len(results) else 1


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
