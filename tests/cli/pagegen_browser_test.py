#!/usr/bin/env python3
"""Opens pages written by pagegen in headless Chromium against a stand-in
update service on 127.0.0.1 and checks what the service receives.

Usage: pagegen_browser_test.py PAGEGEN WRITE_UPDATE_PAGE SERVICE_HOST

Chromium reaches the service's host through its host-resolver rules, which map
that host to the stand-in and every other host to nothing, so no request leaves
the machine. Cases:
  - the service serves the one-pixel image: the form is posted with every hidden
    input of installed.ini, names and values in order;
  - the service refuses the image: no form is posted;
  - a crafted installed.ini whose value holds a double quote and a script: the
    value is posted verbatim and the script never runs.
Each browser gets a folder of its own for its profile, HOME and TMPDIR, removed
when its case ends, also when the case fails. Exits 0 when every case passes,
1 when one fails, and 77 (a skip) with a message when no browser can be started.
"""
import concurrent.futures
import http.server
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

SKIP = 77
IMAGE_PATH = "/update_checker/images/dot.gif"
FORM_PATH = "/update_checker/updateservice"
# A transparent one-pixel GIF.
ONE_PIXEL_GIF = bytes.fromhex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b")
# How long a case waits for the request it expects, and for requests it must not see.
WAIT_SECONDS = 30
GRACE_SECONDS = 2


class Skip(Exception):
    pass


class StandInService:
    """The update service: serves or refuses the image, records every request."""

    def __init__(self, serve_image):
        self.requests = []
        self.changed = threading.Condition()
        service = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def reply(self, status, content_type="text/plain", body=b""):
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def record(self, method, body=b""):
                with service.changed:
                    service.requests.append((method, self.path, body))
                    service.changed.notify_all()

            def do_GET(self):
                self.record("GET")
                if self.path == IMAGE_PATH and serve_image:
                    self.reply(200, "image/gif", ONE_PIXEL_GIF)
                else:
                    self.reply(404)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                self.record("POST", self.rfile.read(length))
                self.reply(200, "text/html", b"<html><body>received</body></html>")

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def wait_for(self, predicate, seconds, browser):
        """Waits until predicate(requests) holds, the browser ends, or time runs out."""
        deadline = time.monotonic() + seconds
        with self.changed:
            while not predicate(self.requests) and time.monotonic() < deadline and browser.poll() is None:
                self.changed.wait(0.1)
            return predicate(self.requests)

    def posts(self):
        return [body for method, path, body in self.requests if method == "POST" and path == FORM_PATH]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def find_browser():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise Skip("no Chromium found on PATH (bash scripts/setup.sh test installs the Debian package chromium)")


def open_page(browser, page, host, port, scratch, log):
    """Starts the browser on page with its profile, HOME and TMPDIR in the folder scratch."""
    profile, home, tmp = (os.path.join(scratch, name) for name in ("profile", "home", "tmp"))
    for folder in (profile, home, tmp):
        os.mkdir(folder)
    # Chromium puts its singleton socket in a folder under TMPDIR (left behind
    # when the browser is killed) and its settings and caches under HOME.
    env = dict(os.environ, HOME=home, TMPDIR=tmp, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"))
    args = [browser, "--headless", "--disable-gpu", "--no-first-run", "--no-default-browser-check",
            "--disable-background-networking", "--disable-component-update", "--disable-extensions",
            "--disable-sync", f"--user-data-dir={profile}",
            f"--host-resolver-rules=MAP {host} 127.0.0.1:{port}, MAP * ~NOTFOUND",
            "--dump-dom", "--virtual-time-budget=10000", "file://" + page]
    if os.geteuid() == 0:
        args.insert(2, "--no-sandbox")
    return subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=log, env=env, start_new_session=True)


def stop(process):
    """Ends the browser with every process it started (they share its session)."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


def remove_scratch(scratch):
    """Removes the folder scratch. A killed browser process may still finish a call
    that creates a file there while the first try runs: a second try removes it."""
    try:
        shutil.rmtree(scratch)
    except OSError:
        time.sleep(0.5)
        shutil.rmtree(scratch)


def run_case(browser, page, host, serve_image, check):
    """Opens page against a fresh service; check(service, process) returns a failure text or None.
    The browser's folders are removed whatever happens."""
    service = StandInService(serve_image)
    scratch = tempfile.mkdtemp(prefix="pagegen-browser-")
    try:
        with tempfile.TemporaryFile() as log:
            process = open_page(browser, page, host, service.port, scratch, log)
            try:
                failure = check(service, process)
            finally:
                stop(process)
            log.seek(0)
            errors = log.read().decode(errors="replace")
    finally:
        service.close()
        remove_scratch(scratch)
    if not service.requests and process.returncode not in (0, -9):
        raise Skip(f"Chromium could not be started (status {process.returncode}): {errors.strip()[-600:]}")
    return failure


def timed_case(*args):
    started = time.monotonic()
    failure = run_case(*args)
    return failure, time.monotonic() - started


def form_fields(body):
    return urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True, strict_parsing=True)


def expect_post(expected_fields, forbidden_path=None):
    def check(service, process):
        if not service.wait_for(lambda requests: service.posts(), WAIT_SECONDS, process):
            return f"no form was posted; requests: {service.requests}"
        if forbidden_path:
            service.wait_for(lambda requests: False, GRACE_SECONDS, process)
            if any(path == forbidden_path for _, path, _ in service.requests):
                return f"the crafted value's script ran: {service.requests}"
        fields = form_fields(service.posts()[0])
        if fields != expected_fields:
            return f"posted fields {fields}, expected {expected_fields}"
        return None
    return check


def expect_no_post(service, process):
    asked = lambda requests: any(path == IMAGE_PATH for _, path, _ in requests)
    if not service.wait_for(asked, WAIT_SECONDS, process):
        return f"the image was never asked for; requests: {service.requests}"
    service.wait_for(lambda requests: service.posts(), GRACE_SECONDS, process)
    if service.posts():
        return f"a form was posted although the image was refused: {service.posts()}"
    return None


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    pagegen, write_update_page, host = sys.argv[1], sys.argv[2], sys.argv[3].split(":")[0]
    try:
        browser = find_browser()
        with tempfile.TemporaryDirectory() as work:
            root = os.path.join(work, "inst")
            os.makedirs(os.path.join(root, "lib64"))
            os.makedirs(os.path.join(root, "documentation", "en"))
            open(os.path.join(root, "lib64", "libqxserv17_r.so"), "wb").close()
            with open(os.path.join(root, "documentation", "en", "version.txt"), "w") as f:
                f.write("version=17.0.11.48\n")
            subprocess.run([pagegen, root], check=True)
            page = os.path.join(root, "support", "en", "updchk.html")
            installed = [("vendor1", "Nimbrel"), ("p1", "KV:DB"), ("v1", "17.0.11.0"), ("os1", "SOLARIS_X64"),
                         ("vendor2", "Nimbrel"), ("p2", "KV:DOC_EN"), ("v2", "17.0.11.48"), ("os2", "SOLARIS_X86")]

            crafted_ini = os.path.join(work, "crafted.ini")
            crafted_value = f'17"><script>new Image().src="http://{host}/script-ran";</script>'
            with open(crafted_ini, "w") as f:
                f.write(f"[Korvane::DB32]\nvendor=Nimbrel\nv={crafted_value}\n\n")
            crafted_page = os.path.join(work, "crafted.html")
            subprocess.run([write_update_page, crafted_ini, crafted_page, "0"], check=True)

            cases = [
                ("the form posts every hidden input in order", page, True, expect_post(installed)),
                ("a refused image stops the post", page, False, expect_no_post),
                ("a crafted value is posted verbatim and its script never runs", crafted_page, True,
                 expect_post([("vendor1", "Nimbrel"), ("v1", crafted_value)], "/script-ran")),
            ]
            # The cases run side by side: each has its own browser, profile and service.
            with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
                runs = [(name, pool.submit(timed_case, browser, case_page, host, serve_image, check))
                        for name, case_page, serve_image, check in cases]
                results = [(name, run.result()) for name, run in runs]
            failed = 0
            for name, (failure, took) in results:
                print(f"{'FAIL' if failure else 'ok  '} {name} ({took:.1f} s)" + (f": {failure}" if failure else ""))
                failed += failure is not None
            return 1 if failed else 0
    except Skip as skip:
        print(f"SKIPPED: {skip}")
        return SKIP


if __name__ == "__main__":
    sys.exit(main())
