# The record walk of an analysis database, shared by the benches' peers:
# the offsets of its "#xre" record and its "#grf" record with its length.
import struct

def sections(data):
    pos, xre, grf = 0, None, None
    while pos + 8 <= len(data):
        length, tag = struct.unpack_from("<i4s", data, pos)
        if tag == b"####":
            break
        if tag == b"#xre":
            xre = pos
        elif tag == b"#grf":
            grf = (pos, length)
        pos += length
    return xre, grf
