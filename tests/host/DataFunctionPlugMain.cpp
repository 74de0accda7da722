// A shared library whose plugMain is typed a function but placed in .data,
// which is mapped without execute permission: a host that trusted the
// symbol's type would jump into it and crash.
__asm__(".data\n"
        ".globl plugMain\n"
        ".type plugMain, @function\n"
        "plugMain:\n"
        ".byte 0xc3\n"
        ".size plugMain, 1\n"
        ".previous\n");
