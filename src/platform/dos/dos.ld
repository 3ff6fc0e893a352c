/* qn2areas.exe for DOS: a 32-byte MZ header, then one image that loads at
   offset 100h of the program segment prefix's segment, as a COM file
   does. The header's CS and SS of FFF0h point one PSP (10h paragraphs)
   below the load segment, at the PSP itself. */
OUTPUT_FORMAT(binary)
ENTRY(_start)
SECTIONS
{
    .header 0 : AT(0)
    {
        SHORT(0x5A4D)                      /* "MZ" */
        SHORT(__file_size % 512)           /* bytes in the last page */
        SHORT((__file_size + 511) / 512)   /* pages in the file */
        SHORT(0)                           /* relocations: none */
        SHORT(2)                           /* header size, in paragraphs */
        SHORT(__min_alloc)                 /* paragraphs needed past the image */
        SHORT(0xFFFF)                      /* paragraphs wanted: all there is */
        SHORT(0xFFF0)                      /* SS, relative to the load segment */
        SHORT(0xFFFE)                      /* SP */
        SHORT(0)                           /* checksum */
        SHORT(0x100)                       /* IP */
        SHORT(0xFFF0)                      /* CS, relative to the load segment */
        SHORT(0x1C)                        /* where relocations would start */
        SHORT(0)                           /* overlay */
        . = 32;
    }
    .text 0x100 : AT(32)
    {
        *(.startup)
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data :
    {
        *(.data .data.*)
        __init_array_start = .;
        KEEP(*(.init_array .init_array.*))
        __init_array_end = .;
    }
    __image_end = .;
    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    __file_size = 32 + __image_end - 0x100;
    /* The whole 64 KiB segment: the stack grows down from its top. */
    __min_alloc = 0x1000 - 0x10 - ((__image_end - 0x100 + 15) / 16);
    ASSERT(__bss_end <= 0xE000, "qn2areas does not fit in one segment with 8 KiB for its stack")
    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.gnu.*) }
}
