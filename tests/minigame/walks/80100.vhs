# Frame 80100 solved from its entry, the way a player does it.
goto 80100
wait 1000
expect scene 80100
select ruota_serra
tap-object 80101
wait 500
expect state 80101 1
expect bag ruota_serra out
tap-named ruotaSerra1
wait 50
expect named ruotaSerra1 rotation 90
tap-named ruotaSerra1
wait 50
expect named ruotaSerra1 rotation 135
tap-named ruotaSerra1
wait 50
expect named ruotaSerra1 rotation 180
tap-named ruotaSerra1
wait 50
expect named ruotaSerra1 rotation 225
tap-named ruotaSerra1
wait 50
expect named ruotaSerra1 rotation 270
tap-named ruotaSerra2
wait 50
expect named ruotaSerra2 rotation 180
tap-named ruotaSerra2
wait 50
expect named ruotaSerra2 rotation 225
tap-named ruotaSerra3
wait 50
expect named ruotaSerra3 rotation 135
tap-named ruotaSerra3
wait 50
expect named ruotaSerra3 rotation 180
tap-named ruotaSerra3
wait 50
expect named ruotaSerra3 rotation 225
tap-named ruotaSerra3
wait 50
expect named ruotaSerra3 rotation 270
tap-named ruotaSerra3
wait 50
expect named ruotaSerra3 rotation 315
tap-named ruotaSerra4
wait 50
expect named ruotaSerra4 rotation 90
tap-named ruotaSerra4
wait 50
expect named ruotaSerra4 rotation 135
tap-named ruotaSerra4
wait 50
expect named ruotaSerra4 rotation 180
tap-named ruotaSerra4
wait 50
expect named ruotaSerra4 rotation 225
tap-named ruotaSerra4
wait 50
expect named ruotaSerra4 rotation 270
tap-named ruotaSerra4
wait 50
expect named ruotaSerra4 rotation 315
tap-named ruotaSerra4
wait 50
expect named ruotaSerra4 rotation 0
wait 1500
expect state 80020 1
expect state 80102 1
expect named sportello y 210
expect sprite OB_08_D1_chiave_scala shown
goto 80000
wait 1000
expect scene 80000
