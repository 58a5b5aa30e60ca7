// Locations, settings and S3 answers: the parts of remote access that need no server.

#include "remote/RemoteLocation.hpp"
#include "remote/RemoteSettings.hpp"
#include "remote/S3Client.hpp"
#include "remote/SigV4.hpp"
#include "remote/XmlTree.hpp"

#include <gtest/gtest.h>

#include <fstream>

using namespace mxfxmp::remote;

TEST(RemoteLocation, ShownFormsCarryNoQueryFragmentOrPassword)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"https://h.example/a/b.mxf?X-Amz-Signature=abc", "https://h.example/a/b.mxf"},
        {"HTTPS://h.example/b.mxf#part", "HTTPS://h.example/b.mxf"},
        {"http://user:secret@h.example:8080/b.mxf?q", "http://h.example:8080/b.mxf"},
        {"s3://bucket/key with space.mxf", "s3://bucket/key with space.mxf"},
        {"relative/path?.mxf", "relative/path"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShownLocation(c.text), c.shown) << c.text;
    EXPECT_EQ(ParseRemoteLocation("https://h.example/b.mxf?sig=1").Shown(), "https://h.example/b.mxf");
}

TEST(RemoteLocation, ParsesBucketsAndKeysAndRefusesWhatIsNotALocation)
{
    const RemoteLocation s3 = ParseRemoteLocation("s3://my-bucket/dir/clip.mxf");
    EXPECT_TRUE(s3.IsS3());
    EXPECT_EQ(s3.bucket, "my-bucket");
    EXPECT_EQ(s3.key, "dir/clip.mxf");
    EXPECT_EQ(s3.Sidecar()->Shown(), "s3://my-bucket/dir/clip.mxf.xmp");
    EXPECT_FALSE(ParseRemoteLocation("https://h/a.mxf?sig=1").Sidecar()) << "a presigned URL signs one object";
    EXPECT_EQ(ParseRemoteLocation("https://h/a.mxf").Sidecar()->url, "https://h/a.mxf.xmp");
    for (const char* bad : {"s3://", "s3:///key", "s3://bucket", "s3://bu cket/k", "https://", "https:///x",
                            "https://h/a b.mxf", "s3://b/k?versionId=1", "/local/file.mxf"}) {
        try {
            ParseRemoteLocation(bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
        }
    }
    EXPECT_NO_THROW(ParseRemoteLocation("s3://bucket/", false));
    EXPECT_TRUE(IsRemoteLocation("S3://b/k"));
    EXPECT_FALSE(IsRemoteLocation("s3:/b/k"));
    EXPECT_EQ(PercentEncode("a b/c+d~", true), "a%20b/c%2Bd~");
    EXPECT_EQ(PercentEncode("a/b", false), "a%2Fb");
}

TEST(RemoteSettings, EnvironmentOverProfileFilesAndPathStyleForAddresses)
{
    const std::string dir = ::testing::TempDir() + "/remote-settings";
    std::system(("mkdir -p '" + dir + "/.aws'").c_str());
    std::ofstream(dir + "/.aws/credentials") << "[default]\naws_access_key_id = AKDEFAULT\naws_secret_access_key = SKDEFAULT\n"
                                                "[other]\naws_access_key_id=AKOTHER\naws_secret_access_key=SKOTHER\n"
                                                "aws_session_token=TOKEN\n";
    std::ofstream(dir + "/.aws/config") << "[profile other]\nregion = eu-west-2\ns3 =\n  addressing_style = path\n"
                                           "  endpoint_url = https://store.example:9000/\n";
    RemoteSettings d = ReadSettings({}, dir);
    EXPECT_EQ(d.accessKey, "AKDEFAULT");
    EXPECT_EQ(d.region, "us-east-1");
    EXPECT_TRUE(d.endpoint.empty());
    EXPECT_FALSE(d.pathStyle);
    RemoteSettings o = ReadSettings({{"AWS_PROFILE", "other"}}, dir);
    EXPECT_EQ(o.accessKey, "AKOTHER");
    EXPECT_EQ(o.sessionToken, "TOKEN");
    EXPECT_EQ(o.region, "eu-west-2");
    EXPECT_EQ(o.endpoint, "https://store.example:9000");
    EXPECT_TRUE(o.pathStyle);
    RemoteSettings e = ReadSettings({{"AWS_PROFILE", "other"},
                                     {"AWS_ACCESS_KEY_ID", "AKENV"},
                                     {"AWS_SECRET_ACCESS_KEY", "SKENV"},
                                     {"AWS_DEFAULT_REGION", "ap-south-1"},
                                     {"AWS_ENDPOINT_URL", "http://127.0.0.1:7480"},
                                     {"MXFXMP_S3_PATH_STYLE", "0"}},
                                    dir);
    EXPECT_EQ(e.accessKey, "AKENV");
    EXPECT_TRUE(e.sessionToken.empty()) << "a token belongs to the keys it came with";
    EXPECT_EQ(e.region, "ap-south-1");
    EXPECT_EQ(e.endpoint, "http://127.0.0.1:7480");
    EXPECT_FALSE(e.pathStyle);
    EXPECT_TRUE(ReadSettings({{"AWS_ENDPOINT_URL_S3", "http://localhost:1"}}, "").pathStyle);
}

TEST(S3Answers, CanonicalQueryAndMultipartETag)
{
    EXPECT_EQ(CanonicalQuery({{"uploadId", "a/b+c"}, {"partNumber", "2"}}), "partNumber=2&uploadId=a%2Fb%2Bc");
    EXPECT_EQ(CanonicalQuery({{"uploads", ""}}), "uploads=");
    // Two parts whose MD5s are those of "a" and "b".
    const std::vector<CompletedPart> parts = {{1, "\"0cc175b9c0f1b6a831c399e269772661\""},
                                              {2, "\"92eb5ffee6ae2fec3ad71c777531578f\""}};
    EXPECT_EQ(MultipartETag(parts).size(), 2 + 32 + 2);
    EXPECT_EQ(MultipartETag(parts).substr(MultipartETag(parts).size() - 3), "-2\"");
}

TEST(S3Answers, XmlAnswersAreBounded)
{
    const XmlElement root = ParseXml("<?xml version=\"1.0\"?><ListBucketResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\">"
                                     "<Contents><Key>a&amp;b</Key><Size>7</Size></Contents><IsTruncated>false</IsTruncated>"
                                     "</ListBucketResult>");
    EXPECT_EQ(root.name, "ListBucketResult");
    EXPECT_EQ(root.Children("Contents").at(0)->ChildText("Key"), "a&b");
    EXPECT_THROW(ParseXml("<!DOCTYPE x [<!ENTITY e \"boom\">]><x>&e;</x>"), std::runtime_error);
    EXPECT_THROW(ParseXml(std::string(40, '<') ), std::runtime_error);
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "<a>";
    for (int i = 0; i < 40; ++i) deep += "</a>";
    EXPECT_THROW(ParseXml(deep), std::runtime_error);
    EXPECT_EQ(XmlEscape("<&\">"), "&lt;&amp;&quot;&gt;");
}

TEST(SigV4, TheStandardsExampleOfAGetWithARange)
{
    // The GET Object example of the S3 SigV4 documentation (payload hash of an empty body).
    const SigningKeys keys{"AKIAIOSFODNN7EXAMPLE", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "", "us-east-1"};
    const auto headers = SignS3Request("GET", "https://examplebucket.s3.amazonaws.com/test.txt", {"Range: bytes=0-9"}, keys,
                                       "20130524T000000Z",
                                       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    ASSERT_FALSE(headers.empty());
    EXPECT_EQ(headers.back(), "Authorization: AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/"
                              "aws4_request, SignedHeaders=host;range;x-amz-content-sha256;x-amz-date, "
                              "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
    // Names that extend one another are ordered by name alone.
    const auto copy = SignS3Request("PUT", "http://127.0.0.1:1/b/k?partNumber=1&uploadId=x",
                                    {"x-amz-copy-source-range: bytes=0-1", "x-amz-copy-source: /b/k"}, keys,
                                    "20130524T000000Z");
    EXPECT_NE(copy.back().find("SignedHeaders=host;x-amz-content-sha256;x-amz-copy-source;x-amz-copy-source-range;x-amz-date"),
              std::string::npos)
        << copy.back();
}
