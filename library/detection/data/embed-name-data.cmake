# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DINPUT=names.txt -DOUTPUT=NameDataEmbedded.cpp -P embed-name-data.cmake
# Writes the UTF-8 name data into a C++ source as one raw string literal.
file(READ ${INPUT} content)
set(delimiter "velquin_names")
string(FIND "${content}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter")
endif()
file(WRITE ${OUTPUT}
  "// SPDX-License-Identifier: GPL-3.0-or-later\n"
  "// Generated from library/detection/data/names.txt at build time.\n"
  "#include <string_view>\n\n"
  "namespace velquin {\n"
  "extern const std::string_view embeddedNameData;\n"
  "const std::string_view embeddedNameData = R\"${delimiter}(${content})${delimiter}\";\n"
  "}  // namespace velquin\n")
