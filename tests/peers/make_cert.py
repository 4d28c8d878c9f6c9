#!/usr/bin/python3
"""Makes a certificate and its key for the tests, with the dates, names and
issuer a test asks for (openssl's own commands cannot date a certificate in
the past):

    make_cert.py --out STEM --cn CN [--san DNS:NAME|IP:ADDR ...]
                 [--from DAYS] [--to DAYS] [--issuer STEM] [--ca]

writes STEM.pem and STEM.key (PEM). The validity runs from --from to --to
days from now (default -1 to 30). --san names the subject alternative names
(default: the CN, as an address when it is one). --issuer signs with the
certificate and key of another STEM (default: self-signed); --ca makes a
certificate that may sign others. The subject is CN, O=Mallowbrine Test,
OU=Tests, L=Here, ST=There, C=DE.
"""
import argparse
import datetime
import ipaddress

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.x509.oid import NameOID


def alt_name(text):
    kind, _, value = text.partition(":")
    if kind == "IP":
        return x509.IPAddress(ipaddress.ip_address(value))
    return x509.DNSName(value)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--cn", required=True)
    p.add_argument("--san", action="append")
    p.add_argument("--from", dest="start", type=int, default=-1)
    p.add_argument("--to", dest="end", type=int, default=30)
    p.add_argument("--issuer")
    p.add_argument("--ca", action="store_true")
    a = p.parse_args()

    key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    subject = x509.Name([
        x509.NameAttribute(NameOID.COMMON_NAME, a.cn),
        x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Mallowbrine Test"),
        x509.NameAttribute(NameOID.ORGANIZATIONAL_UNIT_NAME, "Tests"),
        x509.NameAttribute(NameOID.LOCALITY_NAME, "Here"),
        x509.NameAttribute(NameOID.STATE_OR_PROVINCE_NAME, "There"),
        x509.NameAttribute(NameOID.COUNTRY_NAME, "DE"),
    ])
    if a.issuer:
        with open(a.issuer + ".pem", "rb") as f:
            issuer_cert = x509.load_pem_x509_certificate(f.read())
        with open(a.issuer + ".key", "rb") as f:
            issuer_key = serialization.load_pem_private_key(f.read(), None)
        issuer = issuer_cert.subject
    else:
        issuer_key, issuer = key, subject
    if a.san:
        names = [alt_name(s) for s in a.san]
    else:
        try:
            names = [x509.IPAddress(ipaddress.ip_address(a.cn))]
        except ValueError:
            names = [x509.DNSName(a.cn)]
    now = datetime.datetime.now(datetime.timezone.utc)
    builder = (x509.CertificateBuilder()
               .subject_name(subject)
               .issuer_name(issuer)
               .public_key(key.public_key())
               .serial_number(x509.random_serial_number())
               .not_valid_before(now + datetime.timedelta(days=a.start))
               .not_valid_after(now + datetime.timedelta(days=a.end))
               .add_extension(x509.BasicConstraints(ca=a.ca, path_length=None), critical=True)
               .add_extension(x509.SubjectKeyIdentifier.from_public_key(key.public_key()), critical=False))
    if a.ca:
        builder = builder.add_extension(
            x509.KeyUsage(digital_signature=True, content_commitment=False, key_encipherment=False,
                          data_encipherment=False, key_agreement=False, key_cert_sign=True, crl_sign=True,
                          encipher_only=False, decipher_only=False), critical=True)
    else:
        builder = (builder.add_extension(x509.SubjectAlternativeName(names), critical=False)
                   .add_extension(x509.ExtendedKeyUsage([x509.oid.ExtendedKeyUsageOID.SERVER_AUTH]),
                                  critical=False))
    if a.issuer:
        builder = builder.add_extension(
            x509.AuthorityKeyIdentifier.from_issuer_public_key(issuer_key.public_key()), critical=False)
    cert = builder.sign(issuer_key, hashes.SHA256())
    with open(a.out + ".key", "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.TraditionalOpenSSL,
                                  serialization.NoEncryption()))
    with open(a.out + ".pem", "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))


if __name__ == "__main__":
    main()
