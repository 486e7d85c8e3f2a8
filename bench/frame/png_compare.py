#!/usr/bin/env python3
"""Images for comparing frames, standard library only (8-bit RGB or RGBA PNGs, not interlaced).
  png_compare.py side OUT A B [C ...]   the images side by side, 10 px apart
  png_compare.py diff A B OUT          the difference, four times brighter, and how many pixels differ by more than 16"""
import zlib, struct, sys
def read(path):
    d=open(path,'rb').read(); assert d[:8]==b'\x89PNG\r\n\x1a\n'
    i=8; idat=b''; w=h=0
    while i<len(d):
        l,t=struct.unpack('>I4s',d[i:i+8]); c=d[i+8:i+8+l]; i+=12+l
        if t==b'IHDR': w,h,bd,ct=struct.unpack('>IIBB',c[:10]); ch={6:4,2:3}[ct]
        elif t==b'IDAT': idat+=c
    raw=zlib.decompress(idat); stride=w*ch; out=bytearray(); prev=bytearray(stride); p=0
    for y in range(h):
        f=raw[p]; p+=1; line=bytearray(raw[p:p+stride]); p+=stride
        for x in range(stride):
            a=line[x-ch] if x>=ch else 0; b=prev[x]; cc=prev[x-ch] if x>=ch else 0
            if f==1: line[x]=(line[x]+a)&255
            elif f==2: line[x]=(line[x]+b)&255
            elif f==3: line[x]=(line[x]+((a+b)>>1))&255
            elif f==4:
                pa=abs(b-cc); pb=abs(a-cc); pc=abs(a+b-2*cc)
                pr=a if pa<=pb and pa<=pc else (b if pb<=pc else cc); line[x]=(line[x]+pr)&255
        out+=line; prev=line
    return w,h,ch,bytes(out)
def write(path,w,h,rgb):
    raw=b''.join(b'\x00'+rgb[y*w*3:(y+1)*w*3] for y in range(h))
    def chunk(t,c): return struct.pack('>I',len(c))+t+c+struct.pack('>I',zlib.crc32(t+c)&0xffffffff)
    open(path,'wb').write(b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',w,h,8,2,0,0,0))+chunk(b'IDAT',zlib.compress(raw,6))+chunk(b'IEND',b''))
def rgb(path):
    w,h,ch,px=read(path)
    if ch==3: return w,h,px
    return w,h,bytes(b for i in range(0,len(px),4) for b in px[i:i+3])
if __name__=='__main__':
    # png.py side OUT A B [C ...]: images side by side with a 10 px gap; png.py diff A B OUT
    if sys.argv[1]=='side':
        ims=[rgb(p) for p in sys.argv[3:]]; H=max(i[1] for i in ims); gap=10; W=sum(i[0] for i in ims)+gap*(len(ims)-1)
        rows=[]
        for y in range(H):
            r=b''
            for k,(w,h,px) in enumerate(ims):
                r+= px[y*w*3:(y+1)*w*3] if y<h else b'\xff'*(w*3)
                if k<len(ims)-1: r+=b'\xff'*(gap*3)
            rows.append(r)
        write(sys.argv[2],W,H,b''.join(rows))
    elif sys.argv[1]=='diff':
        w,h,a=rgb(sys.argv[2]); _,_,b=rgb(sys.argv[3])
        d=bytes(min(255,abs(a[i]-b[i])*4) for i in range(len(a)))
        n=sum(1 for i in range(0,len(a),3) if max(abs(a[i+k]-b[i+k]) for k in range(3))>16)
        print('pixels differing >16:',n,'of',w*h)
        write(sys.argv[4],w,h,d)
