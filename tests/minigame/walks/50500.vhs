# Frame 50500 solved from its entry, the way a player does it.
goto 50500
wait 1000
expect scene 50500
tap-named tessera1
wait 50
expect named tessera1 rotation 270
tap-named tessera1
wait 50
expect named tessera1 rotation 0
tap-named tessera2
wait 50
expect named tessera2 rotation 0
tap-named tessera3
wait 50
expect named tessera3 rotation 180
tap-named tessera3
wait 50
expect named tessera3 rotation 270
tap-named tessera3
wait 50
expect named tessera3 rotation 0
tap-named tessera4
wait 50
expect named tessera4 rotation 180
tap-named tessera4
wait 50
expect named tessera4 rotation 270
tap-named tessera4
wait 50
expect named tessera4 rotation 0
tap-named tessera5
wait 50
expect named tessera5 rotation 0
tap-named tessera6
wait 50
expect named tessera6 rotation 270
tap-named tessera6
wait 50
expect named tessera6 rotation 0
tap-named tessera8
wait 50
expect named tessera8 rotation 0
tap-named tessera9
wait 50
expect named tessera9 rotation 180
tap-named tessera9
wait 50
expect named tessera9 rotation 270
tap-named tessera9
wait 50
expect named tessera9 rotation 0
tap-named tessera10
wait 50
expect named tessera10 rotation 180
tap-named tessera10
wait 50
expect named tessera10 rotation 270
tap-named tessera10
wait 50
expect named tessera10 rotation 0
tap-named tessera11
wait 50
expect named tessera11 rotation 180
tap-named tessera11
wait 50
expect named tessera11 rotation 270
tap-named tessera11
wait 50
expect named tessera11 rotation 0
tap-named tessera12
wait 50
expect named tessera12 rotation 0
wait 1500
expect state 50402 1
expect state 50401 1
goto 50000
wait 1000
expect scene 50000
