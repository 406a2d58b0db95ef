#!/usr/bin/env python3
"""The operator console in a real headless Chromium, against the real server on loopback.

Logs in, sees a room created through the public API appear, filters, pages, deletes it
(asked first), sees a hostile room name shown as text, visits every panel and logs out.
A screenshot of each panel is left in the temporary folder as console-<panel>.png.

usage: console_browser_test.py SERVER_BINARY [--screenshots DIR]
Exits 0 when everything held, 1 on a failure, 77 (skipped) only when the browser cannot start.
"""
import argparse
import base64
import hashlib
import hmac
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
import uuid

SKIPPED = 77
KEY = "browser-test-operator-key-0123456789"
HOSTILE = '<script>__pwned=1</script><img src=x onerror="__pwned=2">'


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Server:
    """openride-services on free loopback ports with the console on."""

    def __init__(self, binary, folder):
        key_file = os.path.join(folder, "operator.key")
        with open(key_file, "w") as out:
            out.write(KEY + "\n")
        self.log_path = os.path.join(folder, "server.log")
        self.log = open(self.log_path, "w")
        # Long lobby timeout: the test sends no heartbeats and must not race the sweeper.
        self.process = subprocess.Popen(
            [binary, "--http", "127.0.0.1:0", "--relay", "127.0.0.1:0",
             "--operator-key-file", key_file, "--lobby-timeout", "600"],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.process.stdout.readline()
        check(line.startswith("openride-services listening http="), "server did not start: " + line)
        self.port = int(line.split("http=")[1].split()[0].rsplit(":", 1)[1])
        self.base = "http://127.0.0.1:%d" % self.port

    def call(self, method, path, body=None, token=None):
        request = urllib.request.Request(self.base + path, method=method,
                                         data=None if body is None else json.dumps(body).encode())
        request.add_header("Content-Type", "application/json")
        if token:
            request.add_header("Authorization", "Bearer " + token)
        try:
            with urllib.request.urlopen(request, timeout=10) as reply:
                text = reply.read()
                return reply.status, json.loads(text) if text else None
        except urllib.error.HTTPError as error:
            return error.code, None

    def sign_in(self):
        status, body = self.call("POST", "/v1/auth/anonymous", {})
        check(status == 200, "sign-in failed: %s" % status)
        return body["token"]

    def create_lobby(self, token, name, data=None):
        status, body = self.call("POST", "/v1/lobbies",
                                 {"name": name, "maxPlayers": 4, "data": data or {}}, token)
        check(status == 200, "creating %r failed: %s" % (name, status))
        return body

    def stop(self):
        self.process.terminate()
        code = self.process.wait(timeout=20)
        self.log.close()
        check(code == 0, "server did not stop cleanly (%s)" % code)
        with open(self.log_path) as log:
            check(KEY not in log.read(), "the operator key reached the server's log")


class RelayPeer:
    """One end of a relay allocation, speaking the relay's datagrams (core/services/RelayWire.h)."""

    VERSION, BIND_REQUEST, CHALLENGE, BIND, BOUND, DATA = 1, 1, 2, 3, 4, 6

    def __init__(self, allocation):
        self.id = uuid.UUID(allocation["allocationId"]).bytes
        self.key = base64.b64decode(allocation["key"])
        self.relay = (allocation["relay"]["host"], allocation["relay"]["port"])
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.settimeout(0.3)
        self.connection = self.bind()

    def datagram(self, kind, body=b""):
        return bytes([self.VERSION, kind]) + body

    def receive(self, kind):
        try:
            while True:
                data, _ = self.socket.recvfrom(2048)
                if len(data) >= 2 and data[1] == kind:
                    return data
        except socket.timeout:
            return None

    def bind(self):
        for _ in range(20):  # datagrams may be lost: ask again
            self.socket.sendto(self.datagram(self.BIND_REQUEST, self.id), self.relay)
            challenge = self.receive(self.CHALLENGE)
            if not challenge:
                continue
            nonce = challenge[18:34]
            mac = hmac.new(self.key, b"openride-relay-bind-v1" + self.id + nonce, hashlib.sha256).digest()
            self.socket.sendto(self.datagram(self.BIND, self.id + nonce + mac), self.relay)
            bound = self.receive(self.BOUND)
            if bound:
                return int.from_bytes(bound[18:20], "big")
        raise Failure("could not bind at the relay")

    def send(self, target, payload):
        self.socket.sendto(self.datagram(self.DATA, target.to_bytes(2, "big") + payload), self.relay)


class RelayTraffic:
    """A host and a client exchanging datagrams through the relay until stopped."""

    def __init__(self, server, host_token, client_token):
        status, allocation = server.call("POST", "/v1/relay/allocations", {"maxConnections": 2}, host_token)
        check(status == 200, "allocation failed: %s" % status)
        status, code = server.call("GET", "/v1/relay/allocations/%s/joincode" % allocation["allocationId"],
                                   token=host_token)
        status, joined = server.call("POST", "/v1/relay/join", {"joinCode": code["joinCode"]}, client_token)
        check(status == 200, "join failed: %s" % status)
        self.host, self.client = RelayPeer(allocation), RelayPeer(joined)
        for peer in (self.host, self.client):
            peer.socket.setblocking(False)
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        payload = b"x" * 400
        while self.running:
            self.client.send(0, payload)
            self.host.send(self.client.connection, payload)
            for peer in (self.host, self.client):
                try:
                    while peer.socket.recv(2048):
                        pass
                except BlockingIOError:
                    pass
            time.sleep(0.02)

    def stop(self):
        self.running = False
        self.thread.join()


def start_browser(folder):
    """The driver, or None with the reason when Chromium cannot start here."""
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError as error:
        raise Failure("python3-selenium is missing (scripts/deps installs it): %s" % error)
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    if not chromium or not os.path.exists(driver_path):
        return None, "chromium or chromedriver is not installed (scripts/deps installs them)"
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--window-size=1280,900",
                 "--user-data-dir=" + os.path.join(folder, "profile")):
        options.add_argument(flag)
    if os.geteuid() == 0:
        # Chromium's sandbox refuses to run as root; only then is it turned off.
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    try:
        return webdriver.Chrome(service=Service(driver_path), options=options), None
    except Exception as error:  # the driver's errors carry the browser's own reason
        return None, "Chromium did not start: %s" % str(error).strip().splitlines()[0]


class Console:
    """The page as a person uses it."""

    def __init__(self, driver, server, screenshots):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait
        self.By, self.driver, self.server, self.screenshots = By, driver, server, screenshots
        self.WebDriverWait = WebDriverWait

    def find(self, css):
        return self.driver.find_element(self.By.CSS_SELECTOR, css)

    def until(self, condition, what, seconds=10):
        def holds(_):
            try:
                return condition()
            except Exception:  # the page re-rendered under us (a stale element): look again
                return False
        try:
            return self.WebDriverWait(self.driver, seconds).until(holds)
        except Exception:
            raise Failure("timed out waiting for " + what)

    def text(self, css):
        return self.find(css).text

    def room_names(self):
        return [cell.text for cell in self.driver.find_elements(self.By.CSS_SELECTOR, "#rooms-body td.room-name")]

    def shoot(self, name):
        path = os.path.join(self.screenshots, "console-%s.png" % name)
        self.driver.save_screenshot(path)
        print("screenshot:", path)

    def filter_rooms(self, text):
        box = self.find("#room-name")
        box.clear()
        box.send_keys(text)
        self.find("#room-filter button").click()

    def open_panel(self, name):
        self.find("#tab-" + name).click()
        self.until(lambda: self.find("#panel-" + name).is_displayed(), "the %s panel" % name)


def run(server, driver, screenshots):
    page = Console(driver, server, screenshots)
    players = [server.sign_in() for _ in range(3)]
    evening = server.create_lobby(players[0], "Evening ride", {"version": {"value": "0.9.1"}})
    status, _ = server.call("POST", "/v1/lobbies/%s/join" % evening["id"], {}, players[1])
    check(status == 200, "joining the room failed: %s" % status)
    server.create_lobby(players[1], HOSTILE)
    for i in range(21):
        server.create_lobby(players[2], "Filler %02d" % i)

    driver.get(server.base + "/console")
    page.until(lambda: page.find("#login-form").is_displayed(), "the login form")
    page.shoot("login")
    page.find("#operator-key").send_keys("not-the-operator-key-at-all")
    page.find("#login-button").click()
    page.until(lambda: "wrong operator key" in page.text("#login-message"), "the wrong-key message")
    check("operator-key" not in driver.current_url and "key=" not in driver.current_url,
          "the key reached the address bar: " + driver.current_url)
    page.find("#operator-key").send_keys(KEY)
    page.find("#login-button").click()
    page.until(lambda: "Filler 20" in page.room_names(), "the newest room created through the public API")
    check(KEY not in driver.current_url, "the key is in the address bar")
    cookies = driver.get_cookies()
    check(all(KEY not in c["value"] for c in cookies), "a cookie holds the key")
    check(any(c["name"] == "openride_console" and c["httpOnly"] and c.get("sameSite") == "Strict"
              for c in cookies), "no HTTP-only same-site session cookie: %s" % cookies)
    check(driver.execute_script("return document.cookie") == "", "the page can read its session cookie")

    # Newest first, twenty a page: the fillers came last, so the first two rooms are on page two.
    check(page.text("#rooms-range") == "1–20 of 23", "range: " + page.text("#rooms-range"))
    page.find("#rooms-next").click()
    page.until(lambda: page.text("#rooms-range") == "21–23 of 23", "the second page")
    check(set(page.room_names()) >= {"Evening ride", HOSTILE, "Filler 00"} and len(page.room_names()) == 3,
          "second page: %s" % page.room_names())
    check(driver.execute_script("return window.__pwned") is None, "the hostile room name ran as script")
    check(not driver.find_elements(page.By.CSS_SELECTOR, "#rooms-body img, #rooms-body script"),
          "the hostile room name became markup")
    page.shoot("rooms")

    page.filter_rooms("evening ri")
    page.until(lambda: page.room_names() == ["Evening ride"], "the filter by name")
    row = page.find("#rooms-body tr")
    check("0.9.1" in row.text and "(host)" in row.text and "2 / 4" in row.text,
          "room row lacks version, host or the joined player: " + row.text)
    page.filter_rooms("<script>")
    page.until(lambda: page.room_names() == [HOSTILE], "the hostile room by filter")
    page.shoot("rooms-hostile")

    page.filter_rooms("Evening")
    page.until(lambda: page.room_names() == ["Evening ride"], "the room again")
    page.find("#rooms-body button.danger").click()
    page.until(lambda: driver.switch_to.alert, "the question before deleting")
    check("Evening ride" in driver.switch_to.alert.text, "the question names another room")
    driver.switch_to.alert.dismiss()
    time.sleep(0.3)
    check(page.room_names() == ["Evening ride"], "a dismissed question still deleted the room")
    page.find("#rooms-body button.danger").click()
    page.until(lambda: driver.switch_to.alert, "the question before deleting")
    driver.switch_to.alert.accept()
    page.until(lambda: page.room_names() == [], "the room to go")
    check("Deleted" in page.text("#status"), "no word of the deletion: " + page.text("#status"))
    status, _ = server.call("GET", "/v1/lobbies/" + evening["id"], token=players[0])
    check(status == 404, "the deleted room is still there for its host (%s)" % status)

    page.open_panel("players")
    page.until(lambda: page.text("#sign-ins-hour") == "3", "three sign-ins in the last hour")
    check(page.text("#sign-ins-day") == "3", "sign-ins in the last day: " + page.text("#sign-ins-day"))
    page.shoot("players")

    traffic = RelayTraffic(server, players[0], players[1])
    try:
        page.open_panel("relays")
        page.until(lambda: "127.0.0.1:" in page.text("#relays-list"), "the relay and its address")
        first = page.find("#relays-list article")
        page.until(lambda: not _still_attached(first), "the relay panel to refresh itself")
        figures = lambda: [e.text for e in driver.find_elements(page.By.CSS_SELECTOR, "#relays-list .figure .value")]
        page.until(lambda: figures()[:2] == ["1", "2"] and figures()[2] != "0",
                   "one allocation, two bound peers and traffic", seconds=20)
        time.sleep(6)  # a few seconds of traffic on the chart
        page.shoot("relays")
    finally:
        traffic.stop()

    page.open_panel("adverts")
    page.until(lambda: page.find("#adverts-empty").is_displayed(), "the note of no advert counts")
    page.shoot("adverts")

    resources = driver.execute_script("return performance.getEntriesByType('resource').map(e => e.name)")
    foreign = [r for r in resources if not r.startswith(server.base + "/")]
    check(not foreign, "the page fetched from elsewhere: %s" % foreign)
    # The wrong key's 401 at the start is the one failure the page was meant to see.
    errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"
              and not ("/console/login" in e["message"] and "401" in e["message"])]
    check(not errors, "the page logged errors: %s" % errors)

    page.find("#logout").click()
    page.until(lambda: driver.find_elements(page.By.CSS_SELECTOR, "#login-form"), "the login form after logging out")
    status = driver.execute_script(
        "return fetch('/v1/admin/lobbies', {credentials: 'same-origin'}).then(r => r.status)")
    check(status == 401, "the admin API still answers after logging out (%s)" % status)


def _still_attached(element):
    try:
        element.is_displayed()
        return True
    except Exception:
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("server")
    parser.add_argument("--screenshots", default=tempfile.gettempdir())
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="openride-console-") as folder:
        driver, reason = start_browser(folder)
        if driver is None:
            print("SKIPPED: " + reason)
            return SKIPPED
        server = None
        try:
            server = Server(args.server, folder)
            run(server, driver, args.screenshots)
            driver.quit()
            driver = None
            server.stop()
            server = None
            print("console browser test passed")
            return 0
        except Failure as failure:
            print("FAILED: %s" % failure)
            if driver is not None:
                driver.save_screenshot(os.path.join(args.screenshots, "console-failure.png"))
                print("screenshot of the failure:", os.path.join(args.screenshots, "console-failure.png"))
            return 1
        finally:
            if driver is not None:
                driver.quit()
            if server is not None and server.process.poll() is None:
                server.process.kill()


if __name__ == "__main__":
    sys.exit(main())
