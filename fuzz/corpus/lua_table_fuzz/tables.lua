a = 2  b = '1'  c = true  r = {1, 2, 3, 4}  rect = {'s', 'r', 'default'}  color = {255, 128, 0, 300}
v = {1.5, '2'}  t = { {r = {1, 2, 3, 4}, 1, 2, 3, 4, 5}, {r = {'s', 'rect', 'default'}}, 'x' }
