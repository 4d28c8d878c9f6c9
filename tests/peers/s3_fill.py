#!/usr/bin/python3
"""Fills a bucket of an S3 server for the tests and benchmarks: creates it
when missing and puts one object per line of standard input, "KEY" (empty)
or "KEY<TAB>SIZE" (that many bytes), several at a time. Keys S3RVER/S3RVER.

    s3_fill.py --endpoint http://127.0.0.1:PORT --bucket NAME < keys
"""
import argparse
import concurrent.futures
import sys

import botocore.session
from botocore.config import Config


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--endpoint", required=True)
    p.add_argument("--bucket", required=True)
    a = p.parse_args()
    client = botocore.session.get_session().create_client(
        "s3", region_name="us-east-1", endpoint_url=a.endpoint, aws_access_key_id="S3RVER",
        aws_secret_access_key="S3RVER", verify=False,
        config=Config(s3={"addressing_style": "path"}, max_pool_connections=16, retries={"max_attempts": 1}))
    try:
        client.head_bucket(Bucket=a.bucket)
    except client.exceptions.ClientError:
        client.create_bucket(Bucket=a.bucket)
    items = []
    for line in sys.stdin.read().splitlines():
        if line:
            key, _, size = line.partition("\t")
            items.append((key, int(size or 0)))
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        for f in [pool.submit(client.put_object, Bucket=a.bucket, Key=k, Body=b"x" * n) for k, n in items]:
            f.result()
    print("filled %d" % len(items))


if __name__ == "__main__":
    sys.exit(main())
