# Frame 70300 solved from its entry, the way a player does it.
goto 70300
wait 1000
expect scene 70300
select mattonella_cucina
tap-object 70301
wait 500
expect state 70301 1
expect bag mattonella_cucina out
tap-named mattonella1
wait 50
expect named mattonella1 rotation 180
tap-named mattonella1
wait 50
expect named mattonella1 rotation 270
tap-named mattonella1
wait 50
expect named mattonella1 rotation 0
tap-named mattonella2
wait 50
expect named mattonella2 rotation 270
tap-named mattonella2
wait 50
expect named mattonella2 rotation 0
tap-named mattonella3
wait 50
expect named mattonella3 rotation 0
tap-named mattonella4
wait 50
expect named mattonella4 rotation 0
tap-named mattonella5
wait 50
expect named mattonella5 rotation 270
tap-named mattonella5
wait 50
expect named mattonella5 rotation 0
tap-named mattonella6
wait 50
expect named mattonella6 rotation 180
tap-named mattonella6
wait 50
expect named mattonella6 rotation 270
tap-named mattonella6
wait 50
expect named mattonella6 rotation 0
tap-named mattonella7
wait 50
expect named mattonella7 rotation 270
tap-named mattonella7
wait 50
expect named mattonella7 rotation 0
tap-named mattonella8
wait 50
expect named mattonella8 rotation 0
tap-named mattonella9
wait 50
expect named mattonella9 rotation 180
tap-named mattonella9
wait 50
expect named mattonella9 rotation 270
tap-named mattonella9
wait 50
expect named mattonella9 rotation 0
tap-named mattonella10
wait 50
expect named mattonella10 rotation 270
tap-named mattonella10
wait 50
expect named mattonella10 rotation 0
wait 1500
expect state 70302 1
expect state 70003 1
expect sprite OB_07_D3_piastra_forno shown
goto 70000
wait 1000
expect scene 70000
