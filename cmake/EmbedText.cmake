# Writes OUT, a source file defining tv::BuiltInFmsDbc() as the bytes of IN.
file(READ ${IN} bytes HEX)
string(LENGTH "${bytes}" digits)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," array "${bytes}")
math(EXPR size "${digits} / 2")
file(WRITE ${OUT}.tmp "// Generated from ${IN}; do not edit.\n#include <string_view>\n\n"
     "namespace tv {\n\nnamespace {\nconst char fmsDbc[] = {${array} '\\0'};\n}\n\n"
     "std::string_view BuiltInFmsDbc()\n{\n    return {fmsDbc, ${size}};\n}\n\n}  // namespace tv\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
