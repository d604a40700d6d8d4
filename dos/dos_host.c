/* The DOS services, in bcc's inline assembly (as86). Arguments are on the
   stack from [bp+4], each a 16-bit word; the result comes back in AX. */
#include "dos_host.h"

#asm
/* Wraps the file calls of int 21h for C, and reads environment bytes straight from memory. DOS
   sets the carry flag on failure and leaves its code in AX; open, seek and read then store AX
   through error and return -1, and on success leave error alone. A handle from dos_open serves the
   other calls until dos_close. */
! int dos_environment_byte(unsigned at): the byte at offset at of the
! environment block, whose segment is the word at offset 2Ch of the PSP
! (CS in a .COM program). Read in place: the block may be 32 KB.
export _dos_environment_byte
_dos_environment_byte:
    /* DS points at the environment's segment for lodsb, so it is saved and restored: the C code
       reaches its own data through it. AX is cleared first, so the byte returns as 0 to 255. */
    push bp
    mov bp,sp
    push si
    push ds
    seg cs
    mov ax,[$2C]
    mov ds,ax
    mov si,4[bp]
    xor ax,ax
    lodsb
    pop ds
    pop si
    pop bp
    ret

! int dos_open(const char *path, int *error): int 21h, AH=3Dh, AL=0 (read)
export _dos_open
_dos_open:
    push bp
    mov bp,sp
    mov dx,4[bp]
    mov ax,#$3D00
    int $21
    jnc open_done
    mov bx,6[bp]
    mov [bx],ax
    mov ax,#-1
open_done:
    pop bp
    ret

! int dos_seek(int handle, unsigned low, unsigned high, int whence,
!              unsigned position[2], int *error): int 21h, AH=42h
export _dos_seek
_dos_seek:
    /* A new position of 12345h is stored as 2345h, then 1. */
    push bp
    mov bp,sp
    mov bx,4[bp]
    mov dx,6[bp]
    mov cx,8[bp]
    mov al,10[bp]
    mov ah,#$42
    int $21
    jc seek_failed
    mov bx,12[bp]
    mov [bx],ax
    mov 2[bx],dx
    xor ax,ax
    pop bp
    ret
seek_failed:
    mov bx,14[bp]
    mov [bx],ax
    mov ax,#-1
    pop bp
    ret

! int dos_read(int handle, void *buffer, unsigned size, int *error): AH=3Fh
export _dos_read
_dos_read:
    push bp
    mov bp,sp
    mov bx,4[bp]
    mov dx,6[bp]
    mov cx,8[bp]
    mov ah,#$3F
    int $21
    jnc read_done
    mov bx,10[bp]
    mov [bx],ax
    mov ax,#-1
read_done:
    pop bp
    ret

! void dos_close(int handle): AH=3Eh
export _dos_close
_dos_close:
    push bp
    mov bp,sp
    mov bx,4[bp]
    mov ah,#$3E
    int $21
    pop bp
    ret
#endasm
