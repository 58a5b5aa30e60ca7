// The Windows tree compiles its own Expat; check it is the configuration the XMP core
// relies on natively: namespace processing on, entity declarations seen by the parser.
#include <expat.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen {
    std::vector<std::string> elements;
    bool entityDeclared = false;
};

TEST(VendoredExpat, SplitsNamespacesAndReportsEntityDeclarations)
{
    Seen seen;
    XML_Parser parser = XML_ParserCreateNS("UTF-8", '|');
    ASSERT_NE(parser, nullptr);
    XML_SetUserData(parser, &seen);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char**) {
        static_cast<Seen*>(data)->elements.emplace_back(name);
    });
    XML_SetEntityDeclHandler(parser, [](void* data, const XML_Char*, int, const XML_Char*, int,
                                        const XML_Char*, const XML_Char*, const XML_Char*,
                                        const XML_Char*) {
        auto* s = static_cast<Seen*>(data);
        s->entityDeclared = true;
    });
    const std::string doc = "<!DOCTYPE r [<!ENTITY e 'x'>]><r xmlns='urn:a'><c/></r>";
    EXPECT_EQ(XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1), XML_STATUS_OK)
        << XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);

    EXPECT_TRUE(seen.entityDeclared);
    EXPECT_EQ(seen.elements, (std::vector<std::string>{"urn:a|r", "urn:a|c"}));
}

} // namespace
