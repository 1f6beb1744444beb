#!/usr/bin/env python3
"""Replays the abuse cases against a throw-away veltora-service and prints the figures next to
their goals: slow clients, header floods, huge and unauthenticated bodies, logins flooding
during writes, and 32 keep-alive clients of mixed reads and writes (through wrk when present).

    bench/abuse_bench.py [--binary build/bin/veltora-service] [--seconds 60]
"""
import argparse
import json
import os
import random
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Service:
    def __init__(self, binary, env=None):
        self.dir = tempfile.mkdtemp(prefix="veltora-bench-")
        e = dict(os.environ)
        e.update({"VELTORA_AUTO_APPROVE": "1"})
        e.update(env or {})
        self.binary = binary
        self.proc = subprocess.Popen([binary, "--data", self.dir, "--port", "0"], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, env=e)
        line = self.proc.stdout.readline().decode().strip()
        self.port = int(line.rsplit(":", 1)[1])
        self.base = "http://127.0.0.1:%d/api" % self.port

    def rss_mb(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
        return 0.0

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)

    def outbox(self):
        out = subprocess.run([self.binary, "outbox", "--data", self.dir], capture_output=True).stdout.decode()
        return [json.loads(line) for line in out.splitlines() if line.strip()]


def call(base, method, path, body=None, token=None, timeout=30):
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(base + path, data=data, method=method)
    if data is not None:
        req.add_header("Content-Type", "application/json")
    if token:
        req.add_header("Authorization", "Bearer " + token)
    try:
        with urllib.request.urlopen(req, timeout=timeout) as r:
            return r.status, json.loads(r.read() or b"{}")
    except urllib.error.HTTPError as e:
        return e.code, json.loads(e.read() or b"{}")
    except Exception:
        return 0, {}


def sign_in(svc, email="bench@exemple.test", password="Motdepasse1"):
    status, _ = call(svc.base, "POST", "/auth/register", {"email": email, "password": password, "accountType": "COMPANY",
                                                          "companyName": "Banc d'essai SARL", "country": "SN"})
    assert status == 201, status
    token = [m for m in svc.outbox() if m.get("to") == email][-1]["meta"]["token"]
    call(svc.base, "GET", "/auth/verify-email?token=" + urllib.parse.quote(token))
    status, body = call(svc.base, "POST", "/auth/login", {"email": email, "password": password})
    assert status == 200, (status, body)
    return body["data"]["accessToken"]


def timed(fn):
    t = time.monotonic()
    r = fn()
    return r, (time.monotonic() - t) * 1000.0


def pct(values, p):
    if not values:
        return float("nan")
    s = sorted(values)
    return s[min(len(s) - 1, int(len(s) * p / 100.0))]


def row(name, value, goal, ok):
    print("  %-58s %-22s %-22s %s" % (name, value, goal, "ok" if ok else "MISSED"))
    sys.stdout.flush()


def open_socket(port):
    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return s


def slow_clients(svc, count=200, seconds=8):
    socks = []
    stop = threading.Event()
    for i in range(count):
        try:
            s = open_socket(svc.port)
        except OSError:
            continue
        kind = i % 3
        try:
            if kind == 0:
                s.sendall(b"GET /api/health HTTP/1.1\r\nHost: x\r\n")
            elif kind == 1:
                s.sendall(b"POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                          b"Content-Length: 1000000\r\n\r\n{")
        except OSError:
            pass
        socks.append((kind, s))

    def trickle():
        n = 0
        while not stop.is_set():
            for kind, s in socks:
                try:
                    s.sendall(b"X-Slow-%d: 1\r\n" % n if kind == 0 else b" " if kind == 1 else b"")
                except OSError:
                    pass
            n += 1
            stop.wait(1.0)

    t = threading.Thread(target=trickle, daemon=True)
    t.start()
    time.sleep(0.5)
    latencies = []
    failures = 0
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        (status, _), ms = timed(lambda: call(svc.base, "GET", "/health", timeout=15))
        latencies.append(ms)
        failures += status != 200
        time.sleep(0.2)
    stop.set()
    t.join()
    for _, s in socks:
        s.close()
    return latencies, failures, len(socks)


def header_flood(svc, connections=16, lines=300000):
    before = svc.rss_mb()
    peak = [before]

    def flood():
        try:
            s = open_socket(svc.port)
            s.sendall(b"GET /api/health HTTP/1.1\r\nHost: x\r\n")
            chunk = b"".join(b"X-Flood-%d: %s\r\n" % (i, b"v" * 16) for i in range(1000))
            for _ in range(lines // 1000):
                s.sendall(chunk)
            s.sendall(b"\r\n")
            s.settimeout(10)
            s.recv(100)
        except OSError:
            pass

    threads = [threading.Thread(target=flood) for _ in range(connections)]
    for t in threads:
        t.start()
    while any(t.is_alive() for t in threads):
        peak.append(svc.rss_mb())
        time.sleep(0.1)
    time.sleep(1)
    return before, max(peak), svc.rss_mb()


def huge_length(svc):
    def once():
        s = open_socket(svc.port)
        s.settimeout(15)
        s.sendall(b"POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000000\r\n\r\n")
        try:
            data = s.recv(100)
        except OSError:
            data = b""
        s.close()
        return data[9:12].decode(errors="replace") or "no reply"

    return timed(once)


def unauthenticated_uploads(svc, count=8, size=24 << 20):
    before = svc.rss_mb()
    peak = [before]
    statuses = []
    head = (b"--b\r\nContent-Disposition: form-data; name=\"files\"; filename=\"a.pdf\"\r\n"
            b"Content-Type: application/pdf\r\n\r\n%PDF-1.4\n")
    tail = b"\r\n--b--\r\n"
    payload = b"x" * (1 << 20)

    def upload():
        try:
            s = open_socket(svc.port)
            s.settimeout(30)
            s.sendall(b"POST /api/attachments/upload HTTP/1.1\r\nHost: x\r\n"
                      b"Content-Type: multipart/form-data; boundary=b\r\nContent-Length: %d\r\n\r\n" % size)
            s.sendall(head)
            left = size - len(head) - len(tail)
            while left > 0:
                n = min(left, len(payload))
                s.sendall(payload[:n])
                left -= n
            s.sendall(tail)
            statuses.append(s.recv(100)[9:12].decode(errors="replace"))
        except OSError:
            statuses.append("cut")

    threads = [threading.Thread(target=upload) for _ in range(count)]
    for t in threads:
        t.start()
    while any(t.is_alive() for t in threads):
        peak.append(svc.rss_mb())
        time.sleep(0.05)
    return before, max(peak), statuses


def login_flood(svc, token, seconds=10, flooders=4):
    stop = threading.Event()

    def flood():
        while not stop.is_set():
            call(svc.base, "POST", "/auth/login",
                 {"email": "x%d@exemple.test" % random.randrange(10 ** 9), "password": "Mauvais123"})

    threads = [threading.Thread(target=flood, daemon=True) for _ in range(flooders)]
    for t in threads:
        t.start()
    latencies = []
    failures = 0
    deadline = time.monotonic() + seconds
    i = 0
    while time.monotonic() < deadline:
        (status, _), ms = timed(lambda: call(svc.base, "PUT", "/settings/company", {"city": "Ville %d" % i}, token))
        latencies.append(ms)
        failures += status != 200
        i += 1
    stop.set()
    for t in threads:
        t.join()
    return latencies, failures


WRK_SCRIPT = r"""
local token = os.getenv("BENCH_TOKEN")
local n = 0
request = function()
  n = n + 1
  local headers = { ["Authorization"] = "Bearer " .. token, ["Content-Type"] = "application/json" }
  if os.getenv("BENCH_MIX") == "1" and n %% 10 == 0 then
    return wrk.format("PUT", "/api/settings/company", headers, '{"city":"Ville ' .. n .. '"}')
  end
  if n %% 2 == 0 then
    return wrk.format("GET", "/api/settings/company", headers)
  end
  return wrk.format("GET", "/api/auth/session", headers)
end
""".replace("%%", "%")


def keep_alive_run(svc, token, seconds, mix):
    wrk = shutil.which("wrk")
    if not wrk:
        return None
    script = os.path.join(svc.dir, "bench.lua")
    with open(script, "w") as f:
        f.write(WRK_SCRIPT)
    env = dict(os.environ, BENCH_TOKEN=token, BENCH_MIX="1" if mix else "0")
    out = subprocess.run([wrk, "-t2", "-c32", "-d%ds" % seconds, "--latency", "--timeout", "10s", "-s", script,
                          "http://127.0.0.1:%d" % svc.port], capture_output=True, env=env).stdout.decode()
    figures = {"raw": out}
    for line in out.splitlines():
        parts = line.split()
        if line.startswith("Requests/sec:"):
            figures["rps"] = float(parts[1])
        elif line.strip().startswith("99%"):
            figures["p99"] = parts[1]
        elif line.strip().startswith("Latency") and len(parts) >= 4:
            figures["max"] = parts[3]
        elif "Non-2xx" in line:
            figures["non2xx"] = int(parts[-1])
        elif line.strip().startswith("Socket errors"):
            figures["socket_errors"] = line.strip()
    return figures


def to_ms(text):
    if text is None:
        return float("nan")
    for unit, factor in (("us", 0.001), ("ms", 1.0), ("s", 1000.0), ("m", 60000.0)):
        if text.endswith(unit):
            return float(text[: -len(unit)]) * factor
    return float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "bin", "veltora-service"))
    parser.add_argument("--seconds", type=int, default=60, help="length of the keep-alive run")
    parser.add_argument("--skip", default="", help="comma-separated cases to skip: slow,flood,huge,upload,login,keepalive")
    args = parser.parse_args()
    skip = set(filter(None, args.skip.split(",")))

    print("veltora-service abuse bench: %s" % args.binary)
    print("  %-58s %-22s %-22s %s" % ("case", "measured", "goal", ""))

    if "slow" not in skip:
        svc = Service(args.binary)
        lat, fails, n = slow_clients(svc)
        row("/health max latency with %d slow clients connected" % n, "%.0f ms (%d failed)" % (max(lat), fails),
            "< 100 ms", max(lat) < 100 and fails == 0)
        svc.stop()

    if "flood" not in skip:
        svc = Service(args.binary)
        before, peak, after = header_flood(svc)
        row("memory growth through 16 header floods (peak / after)", "%.0f / %.0f MB" % (peak - before, after - before),
            "< 100 MB", peak - before < 100)
        svc.stop()

    if "huge" not in skip:
        svc = Service(args.binary)
        status, ms = huge_length(svc)
        row("Content-Length 10^12, nothing sent: reply", "%s in %.0f ms" % (status, ms), "413 at once",
            status == "413" and ms < 1000)
        svc.stop()

    if "upload" not in skip:
        svc = Service(args.binary)
        before, peak, statuses = unauthenticated_uploads(svc)
        row("8 unauthenticated 24 MiB uploads: memory growth", "%.0f MB (%s)" % (peak - before, ",".join(sorted(set(statuses)))),
            "401, no body kept", peak - before < 100)
        svc.stop()

    if "login" not in skip:
        svc = Service(args.binary)
        token = sign_in(svc)
        lat, fails = login_flood(svc, token)
        row("writes during 4 wrong-password login loops: failures", "%d of %d" % (fails, len(lat)), "0", fails == 0)
        row("  … write latency p50 / p99", "%.0f / %.0f ms" % (statistics.median(lat), pct(lat, 99)), "p99 <= 200 ms",
            pct(lat, 99) <= 200)
        svc.stop()

    if "keepalive" not in skip:
        svc = Service(args.binary)
        token = sign_in(svc)
        reads = keep_alive_run(svc, token, min(args.seconds, 15), mix=False)
        mixed = keep_alive_run(svc, token, args.seconds, mix=True)
        if reads is None:
            print("  (wrk not found: apt-get install wrk for the keep-alive runs)")
        else:
            row("32 keep-alive clients, authenticated reads: req/s", "%.0f" % reads.get("rps", 0), ">= 20000",
                reads.get("rps", 0) >= 20000)
            row("  … p99 / max latency", "%s / %s" % (reads.get("p99"), reads.get("max")), "p99 <= 3 ms, max < 1 s",
                to_ms(reads.get("p99")) <= 3 and to_ms(reads.get("max")) < 1000)
            row("  … errors (non-2xx, sockets)", "%d, %s" % (reads.get("non2xx", 0), reads.get("socket_errors", "none")),
                "0", reads.get("non2xx", 0) == 0 and "socket_errors" not in reads)
            row("32 keep-alive clients, %d s, 1 write in 10: req/s" % args.seconds, "%.0f" % mixed.get("rps", 0), "", True)
            row("  … p99 / max latency", "%s / %s" % (mixed.get("p99"), mixed.get("max")), "max < 1 s",
                to_ms(mixed.get("max")) < 1000)
            row("  … errors (non-2xx, sockets)", "%d, %s" % (mixed.get("non2xx", 0), mixed.get("socket_errors", "none")),
                "0", mixed.get("non2xx", 0) == 0 and "socket_errors" not in mixed)
        svc.stop()


if __name__ == "__main__":
    main()
