#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/: for the reply path, a few cycles
of every model with good replies, key presses, F9, time-outs and spoilt replies; for the Modbus TCP link, a
few cycles with split, late and stray replies; for the readers, typical and odd "config" files."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DISP = {5: 80, 7: 80, 8: 80, 9: 242}


def good(payload=b"", arg=0):
    return bytes([3, arg]) + payload


def payload(model, kind, cycle, page):
    """Variable content of a good reply: display bytes (model 9: its page field first), clock bytes."""
    n = DISP.get(model, 32)
    if kind == "display":
        if model == 9:
            return bytes([page]) + bytes((page * 7 + k) & 0xFF for k in range(n - 1))
        return bytes((0x41 + cycle + k) & 0xFF for k in range(n))
    if kind == "clockread":
        return bytes([24, 5, 17, 14, 30, cycle])
    return b""


def model_cycles(model, key=False, rtc=False, spoil=False):
    """Ops for a few cycles of an identified model (the setup byte identifies it). After identification a
    cycle goes on at its key step, so the requests are: [key write] [clock read] [clock write], then display
    read and the same again."""
    out = bytearray([model])
    cycles = 11 if model == 9 else 4
    page = 0
    for cycle in range(cycles):
        press = key and cycle == 1
        sync = rtc and cycle == 1
        if press:
            out += bytes([4, 3])  # key press, sent in this cycle
        if sync:
            out += bytes([5, 24])  # F9
        kinds = [] if cycle == 0 else ["display"]
        if model == 9 or press:
            kinds.append("key")
        if model == 10:
            kinds.append("clockread")
            if sync:
                kinds.append("clockwrite")
        for kind in kinds:
            if kind == "display":
                page = page % 10 + 1
            if spoil and cycle == 2 and kind == "display":
                out += bytes([2, 0])  # time-out
            elif spoil and cycle == 3 and kind == "display":
                out += good(payload(model, kind, cycle, page), 4) + bytes([0x10, 5])  # one byte spoilt
            elif spoil and cycle == 1 and kind == "display":
                out += good(payload(model, kind, cycle, page), 0x0B) + bytes([7])  # in two pieces
            else:
                out += good(payload(model, kind, cycle, page))
    return bytes(out)


def mbtcp_cycles(model):
    """Modbus TCP link: good replies to the requests in flight (op 2), one split, one late, a stray one, raw
    bytes, a lost connection, a key press and F9, then good replies again."""
    out = bytearray([model])
    out += bytes([2, 0]) * 6  # identification and a few cycles
    out += bytes([4, 3, 2, 0, 2, 0])  # key press
    out += bytes([6, 5, 2, 0, 2, 0, 2, 0])  # F9
    out += bytes([2, 8, 5, 2, 1, 1, 2, 0])  # split; late reply, then the reply
    out += bytes([7, 0, 3, 0, 2, 2, 3, 0, 2, 4, 0xEE])  # stray alone; another unit; surplus
    out += bytes([0, 9, 0, 1, 0, 0, 0, 3, 1, 4, 0x99, 5, 0, 3, 0]) + bytes([2, 0]) * 4
    return bytes(out)


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def main():
    for m in range(1, 11):
        write("fuzz_reply_path", f"model{m}", model_cycles(m))
        write("fuzz_reply_path", f"model{m}_key_rtc", model_cycles(m, key=True, rtc=True))
        write("fuzz_reply_path", f"model{m}_faults", model_cycles(m, spoil=True))
    # Unidentified start: identification replies (ops 3 with the model chosen by op 10), garbage, surplus.
    write("fuzz_reply_path", "ident_then_garbage",
          bytes([0, 10, 5, 3, 0, 0, 1, 8, 1, 2, 3, 4, 5, 6, 7, 8, 2, 0, 3, 6, 0x55, 6, 2, 3, 0, 0, 9, 3, 3, 0]))
    write("fuzz_reply_path", "port_fails", bytes([4, 9, 3, 3, 0, 7, 2, 9, 0, 7, 1, 3, 0, 0, 8, 16]) + bytes(16))

    for m in (1, 5, 9, 10):
        write("fuzz_mbtcp_reply", f"model{m}", mbtcp_cycles(m))

    configs = {
        "defaults": b"5\r\n1\r\nCOM1\r\nbr19200\r\npaEven\r\nsb1\r\n100",
        "linux_port": b"3\r\n17\r\nTTYUSB0\r\nbr115200\r\npaNone\r\nsb2\r\n250\r\n",
        "hex_lf": b"$A\n0x1F\n/dev/pts/3\nbr9600\npaOdd\nsb1\n-5\n",
        "bad_number": b"5 seconds\r\n1\r\n",
        "ctrl_z": b"5\r\n1\r\nCOM1\x1a\r\nbr19200\r\n",
        "short": b"7",
        "blank_lines": b"\r\n\r\n  9  \r\n\t2\r\n  COM3  \r\n br57600 \r\npaEven\r\nsb1\r\n1500\r\nextra\r\n",
        "cyrillic": "5\r\n1\r\nПОРТ\r\nbr19200\r\npaEven\r\nsb1\r\n100".encode(),
    }
    for name, data in configs.items():
        write("fuzz_config_reader", name, data)
        write("fuzz_splash_line", name, data)
    for name, data in {"huge": b"99999999999\r\n", "minus": b"-0\r\n", "plus_hex": b"+$E10",
                       "zero_x": b"0x\r\n", "hour": b"3600"}.items():
        write("fuzz_splash_line", name, data)


if __name__ == "__main__":
    main()
