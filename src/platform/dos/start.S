// The start of qn2areas for DOS, and its Ctrl-C handler. The program is
// an EXE whose header makes it load like a COM file with its data apart:
// CS = the program segment prefix, code at offset 100h; DS = ES = SS = the
// segment of the data that follow the code, the stack at its top. The C++ code is 32-bit code run in real mode (g++ -m16):
// it addresses the stack through ESP and calls with 32-bit return
// addresses.
    .code16
    .section .startup, "ax"
    .globl _start
_start:
    cld
    // DOS starts the program with DS and ES at its prefix; SS, from the
    // header, is the data's segment.
    movw %ds, %bx
    movw %ss, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %cs:DataSegment
    movw %bx, PspSegment
    movzwl %sp, %esp
    // DOS leaves the memory past the image as it finds it.
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    calll DosMain
    movb $0x4c, %ah
    int $0x21

// INT 23h, which DOS calls on Ctrl-C and Ctrl-Break. Returning with IRET
// goes on with the run; DosBreakGoesOn ends it itself when it must end.
    .globl DosBreakEntry
DosBreakEntry:
    pushal
    pushw %ds
    pushw %es
    movw %cs:DataSegment, %ax
    movw %ax, %ds
    movw %ax, %es
    movzwl %sp, %esp
    cld
    calll DosBreakGoesOn
    popw %es
    popw %ds
    popal
    iret

// INT 24h, which DOS calls on a critical error (a write-protected disk, a
// drive that is not ready, a disk error), instead of its own "Abort,
// Retry, Fail?", whose Abort would end the run without its clean-up.
// AL = 3 answers "fail" (DOS 3.1 and later): the call that met the error
// returns it, and the run reports it and removes its temporary file.
    .globl DosCriticalEntry
DosCriticalEntry:
    movb $3, %al
    iret

// The data's segment, where the handlers can find it.
DataSegment:
    .word 0

    .data
    .globl PspSegment
PspSegment:
    .word 0
