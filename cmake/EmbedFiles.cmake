# cmake -DFOLDER=dir -DOUTPUT=file.cpp -DHEADER=services/ConsoleAssets.h -P EmbedFiles.cmake
# Writes a C++ source holding every file of FOLDER as bytes, with
# findConsoleAsset(name) to look one up, so a binary carries its web page.
file(GLOB files RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT files)
set(arrays "")
set(table "")
set(index 0)
foreach(name ${files})
  file(READ ${FOLDER}/${name} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(REGEX REPLACE "(('[^']+',){24})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "constexpr char kAsset${index}[] = {\n    ${bytes}'\\0'};\n")
  string(APPEND table "    {\"${name}\", std::string_view(kAsset${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from ${FOLDER} by cmake/EmbedFiles.cmake; edit the files there.
#include \"${HEADER}\"

namespace openride::services {
namespace {

${arrays}
constexpr ConsoleAsset kAssets[] = {
${table}};

}  // namespace

const ConsoleAsset* findConsoleAsset(std::string_view name) {
  for (const ConsoleAsset& asset : kAssets)
    if (asset.name == name) return &asset;
  return nullptr;
}

}  // namespace openride::services
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
