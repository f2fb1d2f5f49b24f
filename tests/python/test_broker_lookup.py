"""Broker lookup over HTTPS against a loopback server with its own certificate authority."""
import json

import pytest

from kit.https_server import free_unused_port, make_certificates, serve_https
from kit.loopback import LoopbackServer

NOT_SUPPORTED = "该期货公司 - {} 暂不支持 VxSdk2 登录，请联系期货公司."
UNREACHABLE = "不支持该期货公司 - {}，请联系期货公司."


@pytest.fixture(scope="module")
def probe(import_test_module):
    return import_test_module("vxsdk2_broker_probe")


@pytest.fixture(scope="module")
def certificates(tmp_path_factory):
    return make_certificates(str(tmp_path_factory.mktemp("pki")))


class BrokerServer:
    def __init__(self, tmp_path, certificates, routes):
        self.log = tmp_path / "requests.log"
        self.log.write_text("")
        self.ca, cert, key = certificates
        self.loopback = LoopbackServer(serve_https, cert, key, routes, str(self.log))
        self.base = ""

    def requests(self):
        return [line.split("\t") for line in self.log.read_text(encoding="latin-1").splitlines()]


@pytest.fixture
def broker_server(tmp_path, certificates):
    """Start a server with the given routes; its `base` and `ca` aim the lookup at it, trusting the test CA."""
    servers = []

    def start(routes, host="127.0.0.1"):
        server = BrokerServer(tmp_path, certificates, routes)
        server.loopback.__enter__()
        servers.append(server)
        server.base = f"https://{host}:{server.loopback.port}/brokers/"
        return server

    yield start
    for server in servers:
        server.loopback.__exit__(None, None, None)


def entry(broker_id, **fields):
    return json.dumps({broker_id: fields}).encode()


ACCEPTED = [
    pytest.param(entry("B1", category=["VX"], url="tcp://10.0.0.1:41205"), "tcp://10.0.0.1:41205", id="vx-only"),
    pytest.param(entry("B1", category=["FUTURES", "OPTIONS", "VX"], url="tcp://a:1"), "tcp://a:1", id="vx-after-others"),
    pytest.param(entry("B1", category=[7, "VX"], url="tcp://a:1"), "tcp://a:1", id="non-string-word-skipped"),
    pytest.param(b"\xef\xbb\xbf" + entry("B1", category=["VX"], url="tcp://bom:1"), "tcp://bom:1", id="byte-order-mark"),
    pytest.param(entry("B1", category=["VX"]), "", id="no-url"),
]


@pytest.mark.parametrize("body,url", ACCEPTED)
def test_accepted_entry_returns_its_url(probe, broker_server, body, url):
    server = broker_server({"/brokers/B1.json": body})
    assert probe.query_broker_url("B1", server.base, server.ca) == url
    assert server.requests() == [["/brokers/B1.json", "vxsdk2-python"]]


REFUSED = [
    pytest.param(entry("B1", category=["vx"], url="tcp://a:1"), id="lower-case-vx"),
    pytest.param(entry("B1", url="tcp://a:1"), id="no-category"),
    pytest.param(entry("B1", category="VX", url="tcp://a:1"), id="category-not-a-list"),
    pytest.param(entry("B1", category=["VXX", " VX"], url="tcp://a:1"), id="near-misses"),
    pytest.param(entry("B2", category=["VX"], url="tcp://a:1"), id="other-broker-only"),
    pytest.param(b"<html>not json</html>", id="non-json"),
    pytest.param(b"[1, 2]", id="not-an-object"),
    pytest.param(b"", id="empty-body"),
]


@pytest.mark.parametrize("body", REFUSED)
def test_refused_entry(probe, broker_server, body):
    server = broker_server({"/brokers/B1.json": body})
    with pytest.raises(RuntimeError) as error:
        probe.query_broker_url("B1", server.base, server.ca)
    assert str(error.value) == NOT_SUPPORTED.format("B1")


def test_missing_file_is_refused_not_unreachable(probe, broker_server):
    server = broker_server({})  # the 404 page is read like any body
    with pytest.raises(RuntimeError, match="暂不支持"):
        probe.query_broker_url("B1", server.base, server.ca)


@pytest.mark.parametrize("broker_id", ["../secret", "a/b", "x?y=1", "..", "a#b", "100 1", "期货"])
def test_broker_id_stays_inside_the_broker_directory(probe, broker_server, broker_id):
    secret = entry(broker_id, category=["VX"], url="tcp://leaked:1")
    server = broker_server({"/secret.json": secret, "/brokers/a/b.json": secret, "/brokers/x": secret,
                            "/brokers/a": secret})
    with pytest.raises(RuntimeError) as error:
        probe.query_broker_url(broker_id, server.base, server.ca)
    assert str(error.value) == NOT_SUPPORTED.format(broker_id)
    [[path, _]] = server.requests()
    segment = path[len("/brokers/"):]
    assert path.startswith("/brokers/") and segment.endswith(".json")
    assert not set("/?# ") & set(segment)


def test_encoded_id_reaches_its_own_file(probe, broker_server):
    server = broker_server({"/brokers/a%2Fb.json": entry("a/b", category=["VX"], url="tcp://ab:1")})
    assert probe.query_broker_url("a/b", server.base, server.ca) == "tcp://ab:1"
    assert server.requests()[0][0] == "/brokers/a%2Fb.json"


def test_silent_server_times_out(probe, broker_server):
    server = broker_server({"/brokers/B1.json": None})
    with pytest.raises(RuntimeError) as error:
        probe.query_broker_url("B1", server.base, server.ca)
    assert str(error.value) == UNREACHABLE.format("B1")


def test_refused_connection(probe):
    with pytest.raises(RuntimeError) as error:
        probe.query_broker_url("B1", f"https://127.0.0.1:{free_unused_port()}/brokers/", "")
    assert str(error.value) == UNREACHABLE.format("B1")


def test_untrusted_certificate_is_refused(probe, broker_server, tmp_path):
    server = broker_server({"/brokers/B1.json": entry("B1", category=["VX"], url="tcp://a:1")})
    other_dir = tmp_path / "other"
    other_dir.mkdir()
    other_ca, _, _ = make_certificates(str(other_dir))
    for ca in (other_ca, ""):  # another authority, or the system trust store
        with pytest.raises(RuntimeError, match="不支持该期货公司"):
            probe.query_broker_url("B1", server.base, ca)


def test_host_name_is_checked(probe, broker_server):
    # The certificate names 127.0.0.1 and localhost; the same server reached as 127.0.0.2 must fail.
    server = broker_server({"/brokers/B1.json": entry("B1", category=["VX"], url="tcp://a:1")})
    port = server.loopback.port
    assert probe.query_broker_url("B1", f"https://localhost:{port}/brokers/", server.ca) == "tcp://a:1"
    with pytest.raises(RuntimeError, match="不支持该期货公司"):
        probe.query_broker_url("B1", f"https://127.0.0.2:{port}/brokers/", server.ca)


def test_default_base_is_https_and_not_read_from_the_environment(probe, monkeypatch):
    monkeypatch.setenv("VXSDK2_BROKER_FILE_SERVER", "https://elsewhere.test/")
    base = probe.file_server_base()
    assert base.startswith("https://") and base.endswith("/") and "elsewhere" not in base


def test_plain_http_base_is_refused(probe):
    # A plain-text server answering an accepted entry must still not be believed.
    def serve_plain(listener):
        while True:
            connection, _ = listener.accept()
            connection.recv(4096)
            body = entry("B1", category=["VX"], url="tcp://plain:1")
            connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: " + str(len(body)).encode()
                               + b"\r\nConnection: close\r\n\r\n" + body)
            connection.close()

    with LoopbackServer(serve_plain) as server:
        with pytest.raises(RuntimeError) as error:
            probe.query_broker_url("B1", f"http://{server.address}/brokers/", "")
    assert str(error.value) == UNREACHABLE.format("B1")
