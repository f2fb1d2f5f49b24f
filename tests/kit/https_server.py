"""A loopback HTTPS server with a certificate authority made for the test run."""
import datetime
import ipaddress
import os
import socket
import ssl

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID


def _name(common_name):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common_name)])


def make_certificates(directory, host_ip="127.0.0.1", host_dns="localhost"):
    """Write ca.pem, server.pem and server.key into `directory`; the server certificate names
    `host_ip` and `host_dns` and is signed by the new CA. Returns the three paths."""
    now = datetime.datetime.now(datetime.timezone.utc)
    ca_key = ec.generate_private_key(ec.SECP256R1())
    ca_cert = (
        x509.CertificateBuilder()
        .subject_name(_name("vxsdk2 test CA")).issuer_name(_name("vxsdk2 test CA"))
        .public_key(ca_key.public_key()).serial_number(x509.random_serial_number())
        .not_valid_before(now - datetime.timedelta(minutes=5)).not_valid_after(now + datetime.timedelta(days=1))
        .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
        .add_extension(x509.KeyUsage(digital_signature=True, key_cert_sign=True, crl_sign=True,
                                     content_commitment=False, key_encipherment=False, data_encipherment=False,
                                     key_agreement=False, encipher_only=False, decipher_only=False), critical=True)
        .sign(ca_key, hashes.SHA256())
    )
    server_key = ec.generate_private_key(ec.SECP256R1())
    server_cert = (
        x509.CertificateBuilder()
        .subject_name(_name(host_dns)).issuer_name(ca_cert.subject)
        .public_key(server_key.public_key()).serial_number(x509.random_serial_number())
        .not_valid_before(now - datetime.timedelta(minutes=5)).not_valid_after(now + datetime.timedelta(days=1))
        .add_extension(x509.SubjectAlternativeName([x509.DNSName(host_dns),
                                                    x509.IPAddress(ipaddress.ip_address(host_ip))]), critical=False)
        .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
        .sign(ca_key, hashes.SHA256())
    )
    paths = [os.path.join(directory, name) for name in ("ca.pem", "server.pem", "server.key")]
    with open(paths[0], "wb") as f:
        f.write(ca_cert.public_bytes(serialization.Encoding.PEM))
    with open(paths[1], "wb") as f:
        f.write(server_cert.public_bytes(serialization.Encoding.PEM))
    with open(paths[2], "wb") as f:
        f.write(server_key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                         serialization.NoEncryption()))
    return paths


def serve_https(listener, cert_file, key_file, routes, request_log):
    """Serve GET requests on `listener` (run in a child process through LoopbackServer).

    `routes` maps a request path to the body bytes returned with status 200, or to None to keep
    the connection open without answering; other paths get a 404 page. Each request line's path
    is appended to the file `request_log`."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert_file, key_file)
    held = []
    while True:
        connection, _ = listener.accept()
        try:
            stream = context.wrap_socket(connection, server_side=True)
        except (ssl.SSLError, OSError):
            connection.close()
            continue
        request = b""
        while b"\r\n\r\n" not in request:
            chunk = stream.recv(4096)
            if not chunk:
                break
            request += chunk
        lines = request.decode("latin-1").split("\r\n")
        path = lines[0].split(" ")[1] if lines and len(lines[0].split(" ")) > 1 else ""
        agent = next((line.split(":", 1)[1].strip() for line in lines if line.lower().startswith("user-agent:")), "")
        with open(request_log, "a", encoding="latin-1") as log:
            log.write(f"{path}\t{agent}\n")
        if path in routes and routes[path] is None:
            held.append(stream)  # silent: never answer
            continue
        if path in routes:
            status, body = b"200 OK", routes[path]
        else:
            status, body = b"404 Not Found", b"<html><body>404 Not Found</body></html>"
        stream.sendall(b"HTTP/1.1 " + status + b"\r\nContent-Length: " + str(len(body)).encode()
                       + b"\r\nConnection: close\r\n\r\n" + body)
        try:
            stream.unwrap()
        except (ssl.SSLError, OSError):
            pass
        stream.close()


def free_unused_port():
    """A port on 127.0.0.1 that nobody listens on (for refused connections)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]
