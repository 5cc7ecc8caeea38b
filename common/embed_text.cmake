# Writes the text file IN into OUT as one NUL-terminated byte array named
# SYM (kMsgTextData when not given).
if(NOT SYM)
  set(SYM kMsgTextData)
endif()
file(READ "${IN}" content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp" "extern const unsigned char ${SYM}[];\nconst unsigned char ${SYM}[] = {\n${bytes}0};\n")
file(RENAME "${OUT}.tmp" "${OUT}")
