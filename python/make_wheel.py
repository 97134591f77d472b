#!/usr/bin/env python3
"""Writes the wheel of the quorrin package: a ZIP holding the package, its shared library in
quorrin/_lib/ and the *.dist-info folder (METADATA, WHEEL, top_level.txt, RECORD with sha256 hashes).
Pure Python over ctypes, so one wheel per platform serves every Python 3 (tag py3-none-PLATFORM).

    make_wheel.py --version 1.6.0 --library build/release/capi/libquorrin.so --out DIR [--platform TAG]

Without --platform the tag is made from the library: win32 or win_amd64 for a PE DLL by its machine,
manylinux_2_NN_x86_64 for an ELF library by the newest glibc symbol version it needs.
"""
import argparse
import base64
import hashlib
import re
import struct
import sys
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent


def platform_tag(lib: Path) -> str:
    data = lib.read_bytes()
    if data[:2] == b"MZ":
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        machine = struct.unpack_from("<H", data, pe + 4)[0]
        return {0x14C: "win32", 0x8664: "win_amd64"}[machine]
    if data[:4] == b"\x7fELF":
        glibc = max((tuple(int(p) for p in m.group(1).split(b".")) for m in re.finditer(rb"GLIBC_(2\.[0-9]+)", data)),
                    default=(2, 17))
        glibc = max(glibc, (2, 17))
        return f"manylinux_{glibc[0]}_{glibc[1]}_x86_64"
    raise SystemExit(f"{lib}: neither a PE nor an ELF library")


def record_line(name: str, data: bytes) -> str:
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("--version", required=True)
    ap.add_argument("--library", required=True, type=Path)
    ap.add_argument("--out", required=True, type=Path)
    ap.add_argument("--platform")
    args = ap.parse_args()
    tag = args.platform or platform_tag(args.library)
    version = args.version
    dist_info = f"quorrin-{version}.dist-info"
    lib_name = "quorrin.dll" if tag.startswith("win") else "libquorrin.so"

    files = {}
    for src in sorted((HERE / "quorrin").glob("*")):
        if src.is_file() and src.suffix in (".py", ".typed"):
            files[f"quorrin/{src.name}"] = src.read_bytes()
    files[f"quorrin/_lib/{lib_name}"] = args.library.read_bytes()
    readme = (HERE / "README.md").read_text(encoding="utf-8")
    files[f"{dist_info}/METADATA"] = (
        "Metadata-Version: 2.1\n"
        "Name: quorrin\n"
        f"Version: {version}\n"
        "Summary: Read and write Jw_cad's exchange file JWC_TEMP.TXT exactly (external transforms)\n"
        "Requires-Python: >=3.7\n"
        "License: see the project\n"
        "Description-Content-Type: text/markdown\n"
        "\n" + readme).encode("utf-8")
    files[f"{dist_info}/WHEEL"] = (
        "Wheel-Version: 1.0\n"
        "Generator: quorrin make_wheel.py\n"
        "Root-Is-Purelib: false\n"
        f"Tag: py3-none-{tag}\n").encode()
    files[f"{dist_info}/top_level.txt"] = b"quorrin\n"
    record = [record_line(name, data) for name, data in files.items()]
    record.append(f"{dist_info}/RECORD,,")
    files[f"{dist_info}/RECORD"] = ("\n".join(record) + "\n").encode()

    args.out.mkdir(parents=True, exist_ok=True)
    wheel = args.out / f"quorrin-{version}-py3-none-{tag}.whl"
    tmp = wheel.with_suffix(".tmp")
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in files.items():
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.external_attr = (0o755 if name.endswith((".so", ".dll")) else 0o644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    tmp.replace(wheel)
    # A build folder holds one wheel per platform: one of an earlier version would be installed too.
    for old in args.out.glob(f"quorrin-*-py3-none-{tag}.whl"):
        if old != wheel:
            old.unlink()
    print(wheel)
    return 0


if __name__ == "__main__":
    sys.exit(main())
