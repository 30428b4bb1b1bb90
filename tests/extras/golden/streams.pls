[playlist]
File1=http://radio.example/one?a=1&b=2
Title1=The Ampersands - Rock & Roll <Live>
Length1=245
File2=https://example.org/D%C3%A9j%C3%A0%20vu.ogg
Title2=Les Étoiles Vides - Déjà vu "Remix", part 2
Length2=187
File3=http://radio.example/stream
Title3=Radio Nowhere - Late Night Stream
Length3=-1
File4=http://example.org/side-a.flac
Title4=AT&amp;T - Side A - Side B | 100% \ back
Length4=3725
File5=http://example.org/rtl
Title5=להקה - ערב טוב
Length5=59
File6=http://example.org/tokyo
Title6=Søren Ølby - Æther 東京 *bold* _it_ `code` [link](x)
Length6=312
File7=http://example.org/no-artist
Title7='quotes' <script>alert(1)</script>
Length7=12
File8=http://example.org/escapes?q=a~b&c=d%20e
Title8=Tilde ~ Band - Line Sep Para, "quoted" ~~gone~~ \\ \" end
Length8=61
File9=http://example.org/formula
Title9==HYPERLINK("x") - +1 @me -2 'q'
Length9=2
NumberOfEntries=9
Version=2
