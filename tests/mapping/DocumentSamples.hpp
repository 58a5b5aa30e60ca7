/*
 * Builds the text of a complete XML document in memory, from fixed pieces with two places left
 * open for the caller. Tests parse it, import it, or search and replace in it, and they compare
 * results byte for byte, so its line breaks, indentation and wording are part of what they expect.
 */
#pragma once
// A Programmes_DM document valid against its schema, with every block, for the document tests to
// change: text inserted after Contact_Telephone_Number, and a Title_1 of choice.

#include <string>

namespace mxfxmp::test {

// Both arguments go in as raw markup, so a caller must escape & and < itself. The extra elements
// follow the telephone number directly, without a line break. An empty title1 makes the document
// break its schema.
inline std::string ProgrammesSample(const std::string& domainExtra = "", const std::string& title1 = "Series")
{
    // The text starts right behind the opening parenthesis, because an XML declaration must be the
    // very first thing in a document.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- kept as it is -->
<pg0:Programmes_DM xmlns:pg0="http://www.amwa.tv/projects/rules/01/block/DM_Programmes/" xmlns:id="http://www.amwa.tv/projects/rules/01/block/DM_Identification/" xmlns:pg1="http://www.amwa.tv/projects/rules/01/block/DM_Programmes_DomainSpecific/" xmlns:acs="http://www.amwa.tv/projects/rules/01/block/DM_InVisionAccessServices/" xmlns:cd="http://www.amwa.tv/projects/rules/01/block/DM_ContentDetails/">
  <id:Identifiers>
    <id:Identifier>
      <id:Identifier_Value>X/1</id:Identifier_Value>
      <id:Identifier_Type>Production Number</id:Identifier_Type>
    </id:Identifier>
  </id:Identifiers>
  <pg1:Programmes_DomainSpecific_DM>
    <pg1:Title_1>)" + title1 + R"(</pg1:Title_1>
    <pg1:Title_2>Salt &amp; Pepper</pg1:Title_2>
    <pg1:Title_3>Episode</pg1:Title_3>
    <pg1:Synopsis>What happens.</pg1:Synopsis>
    <pg1:Completion_Date>2024-02-29</pg1:Completion_Date>
    <pg1:Copyright_Year>2024</pg1:Copyright_Year>
    <pg1:Originator>Maker</pg1:Originator>
    <pg1:Contact_Email>a@b.example</pg1:Contact_Email>
    <pg1:Contact_Telephone_Number>0</pg1:Contact_Telephone_Number>)" + domainExtra + R"(
    <pg1:Total_Programme_Duration>0:00:00:03</pg1:Total_Programme_Duration>
    <pg1:Line_Up_Start>09:59:59:23</pg1:Line_Up_Start>
    <pg1:Ident_Clock_Start>09:59:59:24</pg1:Ident_Clock_Start>
    <pg1:Is_Not_Three_D/>
  </pg1:Programmes_DomainSpecific_DM>
  <acs:In_Vision_Access_Services>
    <acs:Open_Captions_Not_Present/>
    <acs:Signing_Not_Present/>
  </acs:In_Vision_Access_Services>
  <cd:Content_Details>
    <cd:PSE_Test_Results/>
    <cd:Audio_Loudness_Details>
      <cd:Audio_Loudness_Specification>EBU R 128</cd:Audio_Loudness_Specification>
      <cd:Compliance_To_Specification_Is_Achieved/>
      <cd:Programme_Loudness_Value>-23.0</cd:Programme_Loudness_Value>
    </cd:Audio_Loudness_Details>
  </cd:Content_Details>
</pg0:Programmes_DM>
)";
}

} // namespace mxfxmp::test
