# Frame 90100 solved from its entry, the way a player does it.
goto 90100
wait 1000
expect scene 90100
tap-named fregio1
wait 50
expect named fregioImmagine1 alpha 0
tap-named fregio4
wait 50
expect named fregioImmagine4 alpha 0
tap-named fregio5
wait 50
expect named fregioImmagine5 alpha 0
tap-named fregio8
wait 50
expect named fregioImmagine8 alpha 0
wait 1500
expect state 90101 1
expect state 90102 1
expect state 90003 1
expect named fregio1 exists no
goto 90000
wait 1000
expect scene 90000
