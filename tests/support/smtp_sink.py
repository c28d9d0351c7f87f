#!/usr/bin/env python3
"""A local SMTP server for tests (aiosmtpd): saves each accepted message to
a folder as <n>.eml (the data as received) and <n>.env (MAIL FROM and one
RCPT line per recipient). Prints READY once it listens; stops on SIGTERM or
when its standard input closes."""
import argparse
import asyncio
import os
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP


class Saver:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "%d" % self.count)
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".env", "w") as f:
            f.write("MAIL " + envelope.mail_from + "\n")
            for r in envelope.rcpt_tos:
                f.write("RCPT " + r + "\n")
        os.rename(base + ".eml.tmp", base + ".eml")
        return "250 OK"


async def main():
    p = argparse.ArgumentParser()
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--folder", required=True)
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--mode", choices=["plain", "starttls", "tls"], default="plain")
    a = p.parse_args()
    ctx = None
    if a.mode != "plain":
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.cert, a.key)
    handler = Saver(a.folder)

    def factory():
        kwargs = dict(decode_data=False, hostname="localhost")
        if a.mode == "starttls":
            kwargs["tls_context"] = ctx
        return SMTP(handler, **kwargs)

    loop = asyncio.get_running_loop()
    server = await loop.create_server(factory, "127.0.0.1", a.port,
                                      ssl=ctx if a.mode == "tls" else None)
    stop = asyncio.Event()
    loop.add_signal_handler(signal.SIGTERM, stop.set)
    loop.add_reader(sys.stdin.fileno(), lambda: stop.set() if not sys.stdin.buffer.read1(1024) else None)
    print("READY", flush=True)
    await stop.wait()
    server.close()


asyncio.run(main())
