/* qn2areas.exe for DOS: a 32-byte MZ header, then the code, which loads
   at offset 100h of the program segment prefix's segment, as a COM file
   does, then the data, in a segment of its own right after the code. The
   header's CS of FFF0h points one PSP (10h paragraphs) below the load
   segment, at the PSP itself; its SS, at the data's segment, which the
   start then makes DS and ES too. The data segment holds the data, the
   zeroed data and, at its top, the stack. */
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
        SHORT(__code_paragraphs - 0x10)    /* SS, relative to the load segment */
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
        . = ALIGN(16);
    }
    __code_end = .;
    /* Paragraphs from the PSP to the data's segment. */
    __code_paragraphs = __code_end / 16;
    /* The data start past offset 0, so that no object is at a null pointer. */
    .rodata 0x10 : AT(32 + __code_end - 0x100 + 0x10) { *(.rodata .rodata.*) }
    /* The data follow the read-only data in the file as in the segment,
       whatever their alignment: the file is loaded as it stands. */
    .data : AT(32 + __code_end - 0x100 + ADDR(.data))
    {
        *(.data .data.*)
        __init_array_start = .;
        KEEP(*(.init_array .init_array.*))
        __init_array_end = .;
    }
    __data_end = .;
    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        __bss_end = .;
    }
    __file_size = 32 + __code_end - 0x100 + __data_end;
    /* The whole data segment: the stack grows down from its top. */
    __min_alloc = 0x1000 - (__data_end + 15) / 16;
    ASSERT(LOADADDR(.data) - ADDR(.data) == LOADADDR(.rodata) - ADDR(.rodata), "the data of qn2areas are not where the file loads them")
    ASSERT(__code_end <= 0xFFF0, "the code of qn2areas does not fit in one segment")
    ASSERT(__bss_end <= 0xE000, "the data of qn2areas do not fit in one segment with 8 KiB for its stack")
    /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.gnu.*) }
}
