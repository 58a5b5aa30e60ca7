#!/usr/bin/env python3
"""What ETag the store gives an object composed by a multipart upload, asked through an
independent S3 client (boto3): an uploaded part, a ranged server-side copy (UploadPartCopy with
x-amz-copy-source-range, as mxfxmp composes objects) and a short last part. Prints each part's
ETag against the MD5 of its bytes, and the object's ETag against MD5(the parts' MD5s)-N.

usage: multipart_etag.py ENDPOINT ACCESS SECRET BUCKET
Exit status 0 when the store's ETags follow that rule, 1 when not, 77 without boto3.
"""
import hashlib
import os
import sys

try:
    import boto3
    from botocore.config import Config
except ImportError:
    print("SKIP: boto3 is not installed")
    sys.exit(77)

endpoint, access, secret, bucket = sys.argv[1:5]
s3 = boto3.client("s3", endpoint_url=endpoint, aws_access_key_id=access, aws_secret_access_key=secret,
                  region_name="us-east-1", config=Config(s3={"addressing_style": "path"}))
MiB = 1 << 20
source = os.urandom(12 * MiB)
s3.put_object(Bucket=bucket, Key="etag-source", Body=source)
first = os.urandom(5 * MiB)
copy_first, copy_last = 7, 7 + 5 * MiB + 2  # an unaligned range
last = os.urandom(1000)
upload = s3.create_multipart_upload(Bucket=bucket, Key="etag-composed")["UploadId"]
parts = []
p1 = s3.upload_part(Bucket=bucket, Key="etag-composed", UploadId=upload, PartNumber=1, Body=first)
parts.append(("uploaded", p1["ETag"], first))
p2 = s3.upload_part_copy(Bucket=bucket, Key="etag-composed", UploadId=upload, PartNumber=2,
                         CopySource={"Bucket": bucket, "Key": "etag-source"},
                         CopySourceRange=f"bytes={copy_first}-{copy_last}")
parts.append(("copied range", p2["CopyPartResult"]["ETag"], source[copy_first:copy_last + 1]))
p3 = s3.upload_part(Bucket=bucket, Key="etag-composed", UploadId=upload, PartNumber=3, Body=last)
parts.append(("uploaded last", p3["ETag"], last))
done = s3.complete_multipart_upload(
    Bucket=bucket, Key="etag-composed", UploadId=upload,
    MultipartUpload={"Parts": [{"PartNumber": i + 1, "ETag": p[1]} for i, p in enumerate(parts)]})
head = s3.head_object(Bucket=bucket, Key="etag-composed")
ok = True
for name, etag, data in parts:
    md5 = hashlib.md5(data).hexdigest()
    same = etag.strip('"') == md5
    ok &= same
    print(f"part {name}: ETag {etag}, MD5 of its bytes {md5}: {'same' if same else 'DIFFERENT'}")
rule = '"%s-%d"' % (hashlib.md5(b"".join(hashlib.md5(p[2]).digest() for p in parts)).hexdigest(), len(parts))
print(f"completion answer ETag: {done.get('ETag')!r}")
print(f"object ETag (HEAD): {head['ETag']}, MD5 of the parts' MD5s: {rule}: "
      f"{'same' if head['ETag'] == rule else 'DIFFERENT'}")
ok &= head["ETag"] == rule
body = s3.get_object(Bucket=bucket, Key="etag-composed")["Body"].read()
ok &= body == first + source[copy_first:copy_last + 1] + last
print("composition byte for byte:", body == first + source[copy_first:copy_last + 1] + last)
for key in ("etag-source", "etag-composed"):
    s3.delete_object(Bucket=bucket, Key=key)
sys.exit(0 if ok else 1)
