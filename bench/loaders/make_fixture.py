#!/usr/bin/env python3
# bench/loaders fixture: a tool root ROOT with the family's definition file,
# a common program of 256 KB of S3 records (32 data bytes each), small sub
# and monitor programs and a 512 KB FPGA image; and the emupeer state of a
# QE7320 that lacks all of them.
import os
import sys

root = sys.argv[1]
lib = os.path.join(root, "lib", "604")
os.makedirs(lib, exist_ok=True)


def record(address, data):
    count = 4 + len(data) + 1
    body = bytes([count]) + address.to_bytes(4, "big") + bytes(data)
    return "S3" + body.hex().upper() + "%02X" % (~sum(body) & 0xFF) + "\n"


def program(kind, ident, version, size):
    header = bytes(8) + kind.encode() + ident.to_bytes(2, "big") + bytes(version)
    data = header + bytes((i * 7) & 0xFF for i in range(size - len(header)))
    text = "S00600004844521B\n"
    for at in range(0, len(data), 32):
        text += record(0x7D0000 + at, data[at:at + 32])
    return text + "S70500000000FA\n"


with open(os.path.join(lib, "cmn.mhx"), "w") as f:
    f.write(program("CMN", 0x8800, (2, 8, 3), 256 * 1024))
with open(os.path.join(lib, "sub.mhx"), "w") as f:
    f.write(program("SUB", 0xF000, (1, 0, 0), 1024))
for ident in (354, 356):
    with open(os.path.join(lib, "mon%d.mhx" % ident), "w") as f:
        f.write(program("MON", ident, (1, 2, 0), 1024))
with open(os.path.join(lib, "fpga.bin"), "wb") as f:
    f.write(bytes((i * 13) & 0xFF for i in range(512 * 1024)))
with open(os.path.join(lib, "Pd604.def"), "w", newline="") as f:
    f.write("[Ver]\r\nVersion=2.1.0.0\r\n[DbgList]\r\nDebugger0=0,QE7320,RS/115200,1\r\n"
            "Debugger1=0,QE7320,LAN,1\r\n[VCPUList]\r\nEML0=emulinkb.so,QE7320,KZ3/KZ4\r\n"
            "[MONNameList]\r\nMON0=1,8800,cmn.mhx\r\nMON1=2,F000,sub.mhx\r\nMON2=3,162,mon354.mhx\r\n"
            "MON3=4,164,mon356.mhx\r\nMON4=5,,fpga.bin\r\n"
            "[MONList]\r\nCOMBINATION0=QE7320,1234,1/2/3/4,5,1,KZ4\r\n")
with open(os.path.join(root, "state.ini"), "w") as f:
    f.write("[Loader]\nBoardId=1234\nLoader=7000,02.01.00\nCommon=7700,02.08.03\nSub=7701,01.00.00\n"
            "Status=FD FF 00\nMask=0F\n")
