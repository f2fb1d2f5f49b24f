"""A demo identity for the examples: the stand-in's identity service needs a user to log in with.

The configuration holds a freshly generated password's salted hash only; the password stays in memory.
"""
import hashlib
import json
import os
import secrets
import tempfile

PBKDF2_ITERATIONS = 100_000


def hash_password(password):
    salt = secrets.token_bytes(16)
    digest = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, PBKDF2_ITERATIONS)
    return f"pbkdf2_sha256${PBKDF2_ITERATIONS}${salt.hex()}${digest.hex()}"


def write_demo_identity(directory, fronts=None):
    """Write a configuration with one demo identity user (and the trading fronts given); return (path, login,
    password)."""
    login, password = "demo", secrets.token_urlsafe(12)
    config = {"identity": {"users": [{"login": login, "password_hash": hash_password(password),
                                      "user_name": login}]}}
    if fronts:
        config["fronts"] = fronts
    path = os.path.join(directory, "standin.json")
    with open(path, "w", encoding="utf-8") as file:
        json.dump(config, file)
    return path, login, password


def run_with_demo_identity(run, fronts=None):
    """Write the demo configuration (with the trading fronts given) into a temporary directory, point
    PXLIB_STANDIN_CONFIG at it and return `run(auth)`, `auth` being the demo user's "login,password" text; the
    directory is removed afterwards."""
    with tempfile.TemporaryDirectory(prefix="vxsdk2-demo-") as directory:
        path, login, password = write_demo_identity(directory, fronts)
        os.environ["PXLIB_STANDIN_CONFIG"] = path
        return run(f"{login},{password}")
