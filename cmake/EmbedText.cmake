# cmake -DINPUT=file.json -DOUTPUT=file.cpp -P EmbedText.cmake
# Writes a function returning the file's bytes, as hex so no character needs escaping.
file(READ ${INPUT} content HEX)
string(LENGTH "${content}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
file(WRITE ${OUTPUT} "#include \"content/PhraseTable.h\"\n\nnamespace {\nconstexpr char kData[] = {${bytes} '\\0'};\n}\n\nstd::string_view PhraseTableJson() { return {kData, ${size}}; }\n")
