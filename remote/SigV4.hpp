#pragma once
// AWS Signature Version 4 for S3 requests, with the payload declared unsigned (the TLS channel
// and the store's own checksums cover it). curl's built-in signing orders headers whose names
// extend one another wrongly (x-amz-copy-source before x-amz-copy-source-range), which the copy
// of a byte range needs; this signs them as the standard says.

#include <string>
#include <vector>

namespace mxfxmp::remote {

struct SigningKeys {
    std::string accessKey;
    std::string secretKey;
    std::string sessionToken;
    std::string region;
};

// The headers to add to a request: x-amz-date, x-amz-content-sha256, x-amz-security-token when
// there is a token, and Authorization, signing "host" (from `url`), those and every header of
// `headers` ("Name: value"). `amzDate` is YYYYMMDDTHHMMSSZ.
std::vector<std::string> SignS3Request(const std::string& method, const std::string& url,
                                       const std::vector<std::string>& headers, const SigningKeys& keys,
                                       const std::string& amzDate, const std::string& payloadHash = "UNSIGNED-PAYLOAD");

// The current UTC time as YYYYMMDDTHHMMSSZ.
std::string AmzDateNow();

} // namespace mxfxmp::remote
