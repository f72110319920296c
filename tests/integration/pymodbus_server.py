#!/usr/bin/python3
"""A Modbus TCP server that this project did not write (Debian's python3-pymodbus) standing in for a gateway
with a model-1 controller behind it: input register 38 identifies it, input registers 39 to 54 hold its
display, coils 24 to 47 take its keys. Listens on 127.0.0.1 only and stops by itself after SECONDS.

usage: pymodbus_server.py PORT SECONDS
"""
import asyncio
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartAsyncTcpServer


def display_registers(text):
    """Display bytes packed low byte first into registers."""
    data = text.encode("ascii").ljust(32)[:32]
    return [data[i] | (data[i + 1] << 8) for i in range(0, 32, 2)]


async def serve(port, seconds):
    registers = [0] * 64
    registers[38] = 0x0001  # no slave units, model 1
    registers[39:55] = display_registers("PYMODBUS GATEWAY  MODEL 1")
    device = ModbusSlaveContext(
        di=ModbusSequentialDataBlock(0, [0] * 64),
        co=ModbusSequentialDataBlock(0, [0] * 64),
        hr=ModbusSequentialDataBlock(0, [0] * 64),
        ir=ModbusSequentialDataBlock(0, registers),
        zero_mode=True,
    )
    server = await StartAsyncTcpServer(
        context=ModbusServerContext(slaves=device, single=True),
        address=("127.0.0.1", port),
        defer_start=True,
    )
    try:
        await asyncio.wait_for(server.serve_forever(), timeout=seconds)
    except asyncio.TimeoutError:
        pass


if __name__ == "__main__":
    asyncio.run(serve(int(sys.argv[1]), float(sys.argv[2])))
